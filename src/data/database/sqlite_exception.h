#pragma once

#include "core/errors/app_exception.h"

namespace velun {

// A statement that SQLite refused; the text is SQLite's message with its (extended) code.
class SqliteException : public AppException {
public:
    SqliteException(const QString& sqliteMessage, int code);
    int code() const { return code_; }

private:
    int code_;
};

} // namespace velun
