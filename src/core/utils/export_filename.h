#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace velun {

// The file name the save dialog suggests for a list or form export: the slugs of the label,
// the data mode and each filter, then the date (yyyy-MM-dd), joined by "_", with the
// extension. A slug is lower-case ASCII: "ä" "ö" "ü" "ß" written out, any other character
// outside a-z and 0-9 a "_", runs of "_" merged and trimmed. Empty parts are left out.
QString buildExportFilename(const QString& extension, const QString& label, const QStringList& filters = {},
                            const std::optional<QString>& mode = std::nullopt, QDate today = QDate::currentDate());

namespace export_filename {
QString slug(const QString& text);
}

} // namespace velun
