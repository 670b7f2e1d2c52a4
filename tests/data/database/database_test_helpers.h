#pragma once

// Reads and writes a database file with bare SQLite, beside the store, so the tests see the
// file as it is and can prepare files the store has not written.

#include "core/errors/app_exception.h"
#include "test_support.h"

#include <QFile>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

namespace velun::test {

class RawSqlite {
public:
    explicit RawSqlite(const QString& path)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    ~RawSqlite() { sqlite3_close(db_); }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    // Runs statements; returns SQLite's error text, empty on success.
    QString exec(const QString& sql)
    {
        char* err = nullptr;
        sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
        const QString msg = err ? QString::fromUtf8(err) : QString();
        sqlite3_free(err);
        return msg;
    }

    QList<QVariantList> rows(const QString& sql)
    {
        QList<QVariantList> out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            return out;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER:
                    row << QVariant(qint64(sqlite3_column_int64(st, i)));
                    break;
                case SQLITE_FLOAT:
                    row << QVariant(sqlite3_column_double(st, i));
                    break;
                case SQLITE_NULL:
                    row << QVariant();
                    break;
                default:
                    row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
                }
            }
            out << row;
        }
        sqlite3_finalize(st);
        return out;
    }

    QVariant value(const QString& sql)
    {
        const auto r = rows(sql);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }

    QStringList columnNames(const QString& table)
    {
        QStringList names;
        for (const auto& r : rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            names << r.at(1).toString();
        return names;
    }

private:
    sqlite3* db_ = nullptr;
};

// The error text a future failed with; empty when it succeeded.
template <class T> QString errorOf(QFuture<T> f)
{
    try {
        await(f);
    } catch (const std::exception& e) {
        return errorText(e);
    }
    return {};
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace velun::test
