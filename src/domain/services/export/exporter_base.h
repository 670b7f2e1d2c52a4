#pragma once

#include "data/database/tables/members_table.h"
#include "formats/pdf/pdf_document.h"

#include <QByteArray>
#include <QDate>
#include <QFuture>
#include <QString>

#include <optional>

namespace velun {

// The base of every document writer: the date formats, the fonts loaded once per run and the
// document theme made from them, and the switch that lets viewers draw form field values.
class ExporterBase {
public:
    static inline const QString dateFormat = QStringLiteral("dd.MM.yyyy");

    // "dd.MM.yyyy".
    static QString formatDate(QDate date);
    // The German month name ("Januar" ... "März" ... "Dezember").
    static QString formatMonth(QDate date);

    // Loads the fonts once (a document started meanwhile waits for them), then the theme:
    // Roboto where its faces loaded, Helvetica for the rest and for missing characters; a
    // letter that only a face which did not load could print fails the document.
    static QFuture<pdf::PdfTheme> pdfTheme();
    // The bytes of the loaded regular and bold faces, or nothing.
    static std::optional<QByteArray> cachedFont();
    static std::optional<QByteArray> cachedBoldFont();

    static void enableNeedAppearances(pdf::PdfDocument& document);

    // The head repeated on every page of a list: the title, "Stand: " and the day, a rule.
    static pdf::Blocks listPageHead(const QString& title, QDate today);
    // A4 landscape with 2 cm margins, the page of the lists.
    static pdf::PageFormat listPageFormat();
    // The lists' contact rule: the mobile number, else the landline; the AIH address, else
    // the private one; empty when neither is stored.
    static QString listPhone(const MemberData& m);
    static QString listEmail(const MemberData& m);

    // The folder the faces are read from (":/fonts", compiled into the program, unless a test
    // changes it), and a fresh cache, as at the start of a run: tests only.
    static void setFontDirectoryForTesting(const QString& dir);

private:
    static pdf::PdfTheme ensureFontsLoaded();
};

} // namespace velun
