#pragma once

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace velun {

// The one entry point of the list and form documents for the screens. The document writers
// join it as they are built; the two save operations hand finished files to the saver.
class ExportService {
public:
    ExportService() = default;

    // True when the file was written; false when the user cancelled, the screen closed or the
    // saver's fallback failed. Never fails.
    QFuture<bool> savePdfFile(QObject* context, const QByteArray& bytes, const QString& fileName) const;

    // Asks for an optional password first. Cancelled: false, nothing written. A password: the
    // workbook is encrypted on a worker started for this file (its ExportException, such as the
    // workbook being too large for the protection, reaches the caller); empty: saved as it is.
    // A screen closed meanwhile saves nothing and gives false.
    QFuture<bool> saveExcelFile(QObject* context, const QByteArray& bytes, const QString& fileName) const;

    // How the password is asked for: the widget layer installs its dialog here. Nothing, an
    // empty text ("Ohne Passwort") or the password.
    using PasswordPrompt = std::function<QFuture<std::optional<QString>>(QObject* context)>;
    static void setPasswordPrompt(PasswordPrompt prompt);
};

} // namespace velun
