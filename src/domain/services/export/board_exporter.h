#pragma once

#include "domain/models/board_member_with_details.h"
#include "formats/pdf/pdf_style.h"

#include <QByteArray>
#include <QDate>
#include <QFuture>
#include <QList>
#include <QString>

#include <memory>

namespace velun {

class BoardService;

// The board's documents.
class BoardExporter {
public:
    explicit BoardExporter(std::shared_ptr<BoardService> boards);

    struct FormblattArgs {
        QString bezirk;
        QString datum;
        QString ortsgruppe;
    };

    // "Formblatt 20": the og board on landscape pages, every value the store lacks a fill-in
    // field. Ten rows a page; a board of more than twenty holders flows onto further pages.
    QFuture<QByteArray> exportBoardFormblattPdf(const FormblattArgs& args) const;

    // The document itself, for a board already read; `today` sets the footer's month.
    static QByteArray buildFormblattPdf(const QList<BoardMemberWithDetails>& board, const FormblattArgs& args,
                                        const pdf::PdfTheme& theme, QDate today);

private:
    std::shared_ptr<BoardService> boards_;
};

} // namespace velun
