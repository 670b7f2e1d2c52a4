#include "formats/xlsx/xlsx_reader.h"

#include "formats/xlsx/xlsx_cell_text.h"
#include "formats/xlsx/xlsx_package.h"
#include "formats/xlsx/xlsx_sheet_builder.h"
#include "formats/xlsx/xlsx_styles.h"

#include <cstring>

namespace velun {

using namespace xlsx;

XlsxWorkbook XlsxReader::read(const QByteArray& bytes)
{
    Package package(bytes);

    // The workbook part, found through the package relationships as the standard asks, or at
    // its usual place when a writer left them out.
    QString workbookPart = targetOfType(readRelationships(package, QString()), QStringLiteral("officeDocument"));
    if (workbookPart.isEmpty() || !package.has(workbookPart))
        workbookPart = QStringLiteral("xl/workbook.xml");
    QByteArray workbookXml = package.read(workbookPart, maxSmallPartBytes);
    if (workbookXml.isNull())
        notXlsx();
    pugi::xml_document workbookDoc;
    parseWhole(workbookDoc, workbookXml, workbookPart);
    const pugi::xml_node root = workbookDoc.document_element();
    if (!isElement(root, "workbook"))
        notXlsx();

    XlsxWorkbook workbook;
    auto store = std::make_shared<XlsxTextStore>();
    Shared shared;
    shared.store = store.get();
    if (pugi::xml_node pr = childElement(root, "workbookPr")) {
        const QByteArray flag = QByteArray(pr.attribute("date1904").value()).trimmed().toLower();
        shared.date1904 = flag == "1" || flag == "true";
    }
    workbook.date1904_ = shared.date1904;

    const auto rels = readRelationships(package, workbookPart);
    const auto partOfType = [&](const QString& kind, const QString& usual) {
        const QString part = targetOfType(rels, kind);
        return !part.isEmpty() ? part : (package.has(usual) ? usual : QString());
    };
    shared.strings = readSharedStrings(package, partOfType(QStringLiteral("sharedStrings"), dirOf(workbookPart) + QStringLiteral("sharedStrings.xml")), *store);
    shared.styles = readStyles(package, partOfType(QStringLiteral("styles"), dirOf(workbookPart) + QStringLiteral("styles.xml")));

    for (pugi::xml_node s = childElement(root, "sheets").first_child(); s; s = s.next_sibling()) {
        if (!isElement(s, "sheet"))
            continue;
        if (int(workbook.sheets_.size()) >= maxSheets)
            tooLarge(QStringLiteral("Sie enthält mehr als %1 Tabellen.").arg(maxSheets));
        XlsxSheet sheet;
        sheet.name_ = QString::fromUtf8(s.attribute("name").value());
        sheet.text_ = store;
        QString relId;
        for (pugi::xml_attribute a = s.first_attribute(); a; a = a.next_attribute())
            if (std::strchr(a.name(), ':') && std::strcmp(localName(a.name()), "id") == 0)
                relId = QString::fromUtf8(a.value());
        const auto rel = rels.constFind(relId);
        if (rel == rels.constEnd() || !package.has(rel->target))
            malformed(QStringLiteral("Die Tabelle %1 fehlt.").arg(quoted(sheet.name_)));
        if (rel->type.endsWith(QLatin1String("/worksheet"))) {
            // Chart sheets and other kinds hold no cells: they stay empty sheets.
            QByteArray xml = package.read(rel->target, maxSheetPartBytes);
            readSheet(xml, rel->target, sheet.name_, shared, sheet.cells_, sheet.rows_, sheet.rowCount_);
        }
        workbook.sheets_.push_back(std::move(sheet));
    }
    return workbook;
}

} // namespace velun
