#pragma once

#include "data/database/tables/position_history_table.h"
#include "domain/models/board_member_with_details.h"
#include "formats/pdf/pdf_style.h"

#include <QByteArray>
#include <QDate>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace velun {

class BoardService;
class PositionHistoryService;

// The board's documents.
class BoardExporter {
public:
    BoardExporter(std::shared_ptr<BoardService> boards, std::shared_ptr<PositionHistoryService> history);

    // Which columns the board lists carry ("Name" always) and whether the office history follows.
    struct ListOptions {
        QString dataMode = QStringLiteral("og");
        bool includeAddress = true;
        bool includeEmail = true;
        bool includeHistory = false;
        bool includePhone = true;
        bool includePosition = true;
        bool includeSince = true;
    };
    // Board offices per member number, newest start first.
    using History = QHash<QString, QList<PositionHistoryData>>;

    // The mode's board as a landscape PDF table, with the office history when asked.
    QFuture<QByteArray> exportBoardToPdf(const ListOptions& options) const;
    // The mode's board as the sheet "Vorstand", with the sheet "Aemter-Historie" when asked
    // and any holder has history.
    QFuture<QByteArray> exportBoardToExcel(const ListOptions& options) const;

    static QByteArray buildBoardPdf(const QList<BoardMemberWithDetails>& board, const History& history,
                                    const ListOptions& options, const pdf::PdfTheme& theme, QDate today);
    static QByteArray buildBoardWorkbook(const QList<BoardMemberWithDetails>& board, const History& history,
                                         const ListOptions& options);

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
    // Reads each holder's history once, on the calling (worker) thread; empty unless asked.
    History loadBoardHistory(const QList<BoardMemberWithDetails>& board, bool includeHistory) const;

    std::shared_ptr<BoardService> boards_;
    std::shared_ptr<PositionHistoryService> history_;
};

} // namespace velun
