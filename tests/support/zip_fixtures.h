#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <cstdint>

namespace velun::test {

using ZipEntries = QList<QPair<QByteArray, QByteArray>>; // name, contents

// A ZIP container built with ZipWriter; with an encryption method (ZIP_EM_AES_256,
// ZIP_EM_TRAD_PKWARE) every entry is encrypted with the password bytes.
QByteArray makeZip(const ZipEntries& entries, std::uint16_t encryption = 0, const char* password = nullptr);

// The parts of a one-sheet workbook ("Tabelle1"), with any part replaced or added; an entry
// with a null contents removes that part.
QByteArray makeWorkbook(const QByteArray& sheetData, const ZipEntries& changes = {});

} // namespace velun::test
