#pragma once

#include <QList>
#include <QStringList>

namespace velun {

class Connection;
struct TableSchema;

// The schema of a new file: the 18 tables in creation order, their indexes and the settings row.
class DatabaseSchema {
public:
    static constexpr int version = 49;

    static const QList<const TableSchema*>& tables();
    // The index texts, each run as one text, in order.
    static const QStringList& indexScripts();
    // Creates everything on a file of version 0 and stores the version, all in one
    // transaction, so that a failed creation leaves the file as it was and can run again.
    static void create(Connection& c);
    // Refuses, naming the file at `path`, a file that another program made: one with tables that
    // no version of this program had (unless it also holds every table of its version), with
    // tables but no version, or without the members and settings every version has. Reads
    // only, so a refused file stays as it was.
    static void refuseForeignFile(Connection& c, int version, const QString& path);
};

} // namespace velun
