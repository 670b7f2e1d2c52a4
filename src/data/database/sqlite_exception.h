#pragma once

#include "core/errors/app_exception.h"

namespace velun {

// A statement that SQLite refused. The message is a German sentence of ours for the kind of
// failure and nothing else: SQLite's own English text and its code reach no screen and no
// stored import record.
class SqliteException : public AppException {
public:
    // `code` is SQLite's (extended) result code.
    explicit SqliteException(int code);
    // A refusal of our own, already in German, with the code SQLite would give it.
    static SqliteException withText(const QString& message, int code);

    int code() const { return code_; }
    // A UNIQUE or PRIMARY KEY clause kept a row out.
    bool isUniqueViolation() const;
    // A rule of the table (UNIQUE, NOT NULL, CHECK, ...) kept a row out; SQLite undid the
    // statement alone and the transaction goes on.
    bool isConstraintViolation() const;
    // Another connection holds a lock: worth trying again later, not a broken file.
    bool isBusy() const;

    // The German sentence for a SQLite result code.
    static QString describe(int code);

private:
    SqliteException(int code, const QString& message);
    int code_;
};

} // namespace velun
