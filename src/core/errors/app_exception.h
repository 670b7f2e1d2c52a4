#pragma once

#include <QString>
#include <QByteArray>
#include <exception>

namespace velun {

// The application's error: a complete German sentence for the user. Its text form is the
// message alone, so "Fehler beim Import: " + error reads as one sentence.
class AppException : public std::exception {
public:
    explicit AppException(QString message);
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

class ImportException : public AppException {
public:
    using AppException::AppException;
};

class ExportException : public AppException {
public:
    using AppException::AppException;
};

// The text an error contributes after a screen's prefix: an AppException its message,
// anything else its own text form.
QString errorText(const std::exception& e);
QString errorText(const std::exception_ptr& e);

} // namespace velun
