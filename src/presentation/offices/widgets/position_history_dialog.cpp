/*
 * Lists a board member's current and earlier offices and carries out the deletions and additions
 * asked for there. load() fetches the rows asynchronously, and rebuild() turns loading_, history_
 * and entry_ into one of three pages. The confirmations and the entry dialog stay open until their
 * write has succeeded, then close and refresh the board cells through afterChange(). A change to
 * the earlier offices ends in load(); a change to the current office closes the whole dialog,
 * because entry_ is a copy taken at construction and is not fetched again.
 */
#include "presentation/offices/widgets/position_history_dialog.h"

#include "core/theme/app_theme.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/access/accessible_interfaces.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/retire_widgets.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/board_providers.h"
#include "domain/services/board_service.h"
#include "domain/services/position_history_service.h"
#include "presentation/offices/widgets/office_ui.h"
#include "presentation/offices/widgets/position_history_entry_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

// The container is kept by reference and has to outlive the dialog. The body reads entry_, since
// the parameter has been moved from.
PositionHistoryDialog::PositionHistoryDialog(ProviderContainer& container, BoardMemberWithDetails entry, QWidget* parent)
    : QDialog(parent)
    , container_(container)
    , entry_(std::move(entry))
{
    setObjectName(QStringLiteral("positionHistoryDialog"));
    setMinimumWidth(440);
    auto* column = addDialogFrame(this, QStringLiteral("Ämter-Historie"), symbolIcon(Symbol::Restore, AppTheme::current().onSurface));
    column->addWidget(office_ui::greyLabel(entry_.displayName(), this));

    // The order of the addWidget() calls fixes the page numbers used in rebuild(): 0 is the
    // progress indicator, 1 the scrolling list, 2 the empty state.
    pages_ = new QStackedWidget(this);
    pages_->addWidget(new CircularProgressIndicator(pages_));
    scroll_ = new QScrollArea(pages_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll_);
    lines_ = new QVBoxLayout(list_);
    lines_->setAlignment(Qt::AlignTop);
    scroll_->setWidget(list_);
    pages_->addWidget(scroll_);
    empty_ = new QWidget(pages_);
    auto* emptyColumn = new QVBoxLayout(empty_);
    auto* info = new QLabel(empty_);
    info->setPixmap(symbolIcon(Symbol::Info, AppTheme::current().mutedText).pixmap(QSize(32, 32), devicePixelRatioF()));
    markDecorative(info);
    info->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(info);
    auto* none = office_ui::plainLabel(QStringLiteral("Keine Historie vorhanden"), empty_);
    none->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(none);
    auto* hint = office_ui::greyLabel(QStringLiteral("Fügen Sie frühere Ämter hinzu"), empty_, true);
    hint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(hint);
    pages_->addWidget(empty_);
    column->addWidget(pages_);

    add_ = new QPushButton(QStringLiteral("+ Eintrag hinzufügen"), this);
    add_->setProperty("variant", QStringLiteral("outlined"));
    column->addWidget(add_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    close_ = new QPushButton(QStringLiteral("Schließen"), this);
    close_->setProperty("variant", QStringLiteral("text"));
    buttons->addWidget(close_);
    column->addLayout(buttons);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &PositionHistoryDialog::openAddEntry);
    // Opens on what the dialog is for; the lines are reached from there.
    add_->setFocus();
    // Has to come last: it calls rebuild() at once, which already needs lines_ and pages_.
    load();
}

QStringList PositionHistoryDialog::lineTexts() const
{
    return lineTexts_;
}

// Shows the progress page at once and replaces history_ when the rows arrive. A failure leaves
// history_ as it was, so an earlier list comes back along with the message. If the first load
// fails, history_ is still empty, and the current office alone or the empty state shows.
void PositionHistoryDialog::load()
{
    loading_ = true;
    rebuild();
    whenDone(
        container_.read(positionHistoryServiceProvider)->getHistoryByType(entry_.boardMember.memberId), this,
        [this](const QList<PositionHistoryData>& rows) {
            history_ = rows;
            loading_ = false;
            rebuild();
        },
        [this](const QString& error) {
            loading_ = false;
            rebuild();
            SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error);
        });
}

// Starts from nothing on each call, so deletes_ and lineTexts_ match the lines on screen. With a
// current office and two history rows there are three entries, the current office at index 0;
// without one, index 0 is the first history row.
void PositionHistoryDialog::rebuild()
{
    retireLayoutItems(lines_);
    // These buttons belong to the lines just retired, so the pointers must not stay where
    // deleteButtons() could hand them out.
    deletes_.clear();
    lineTexts_.clear();
    if (loading_) {
        pages_->setCurrentIndex(0);
        return;
    }
    const QString current = entry_.boardMember.position;
    // A position of blanks counts as no office. A member with an office but no history still gets
    // the list, with one line.
    if (history_.isEmpty() && current.trimmed().isEmpty()) {
        pages_->setCurrentIndex(2);
        return;
    }
    // Builds one line and records it in deletes_ and lineTexts_ in the same step, which keeps both
    // in line order. Empty notes add no label and no third part: "Kassenwart" with dates D gives
    // "Kassenwart | D", with notes N "Kassenwart | D | N".
    auto addLine = [this](const QString& glyph, const QString& title, bool bold, const QString& dates,
                       const QString& notes, std::function<void()> onDelete) {
        auto* line = new QWidget(list_);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 4, 0, 4);
        auto* symbol = office_ui::plainLabel(glyph, line);
        markDecorative(symbol);
        row->addWidget(symbol);
        auto* texts = new QVBoxLayout;
        texts->addWidget(bold ? office_ui::boldLabel(title, line) : office_ui::plainLabel(title, line));
        texts->addWidget(office_ui::greyLabel(dates, line, true));
        if (!notes.isEmpty())
            texts->addWidget(office_ui::greyLabel(notes, line, true));
        row->addLayout(texts, 1);
        auto* remove = office_ui::iconButton(symbolIcon(Symbol::Delete, office_ui::removeColor), QStringLiteral("Löschen"), line);
        remove->setAccessibleName(title + QStringLiteral(" (") + dates + QStringLiteral(") löschen"));
        connect(remove, &QToolButton::clicked, this, std::move(onDelete));
        row->addWidget(remove);
        deletes_ << remove;
        lineTexts_ << title + QStringLiteral(" | ") + dates + (notes.isEmpty() ? QString() : QStringLiteral(" | ") + notes);
        lines_->addWidget(line);
    };
    if (!current.trimmed().isEmpty())
        addLine(QStringLiteral("★"), current, true,
            QStringLiteral("seit ") + office_ui::dateText(entry_.boardMember.startDate) + QStringLiteral(" · aktuell"),
            QString(), [this] { confirmDeleteCurrent(); });
    for (const PositionHistoryData& row : history_) {
        const QString dates = row.endDate
            ? office_ui::dateText(row.startDate) + QStringLiteral(" - ") + office_ui::dateText(*row.endDate)
            : QStringLiteral("seit ") + office_ui::dateText(row.startDate);
        // The lambda holds its own copy of the row, because the next load() replaces history_ and
        // a reference into it would dangle.
        addLine(QStringLiteral("▪"), row.position, false, dates, row.notes.value_or(QString()),
            [this, row] { confirmDeleteEntry(row); });
    }
    // The lines' buttons come before the add button, as they stand above it.
    for (qsizetype i = 1; i < deletes_.size(); ++i)
        setTabOrder(deletes_[i - 1], deletes_[i]);
    // Three lines give the order 1, 2, 3, add, close. With a single line the loop above does
    // nothing and this step joins it to the add button.
    if (!deletes_.isEmpty()) {
        setTabOrder(deletes_.last(), add_);
        setTabOrder(add_, close_);
    }
    // As high as the lines, at most 300.
    scroll_->setFixedHeight(qMin(300, list_->sizeHint().height()));
    pages_->setCurrentIndex(1);
}

// Refreshes what lies outside this dialog. The list here is not touched, so the callers call
// load() or accept() themselves.
void PositionHistoryDialog::afterChange()
{
    refreshBoardCells(container_);
}

void PositionHistoryDialog::confirmDeleteCurrent()
{
    auto* dialog = new ConfirmDialog(QStringLiteral("Aktuelles Amt löschen?"),
        QStringLiteral("Das vorherige Amt wird wieder zum aktuellen Amt. Gibt es keins, wird das Mitglied aus dem "
                       "Vorstand entfernt."),
        QStringLiteral("Abbrechen"), QStringLiteral("Löschen"), this);
    dialog->setObjectName(QStringLiteral("deleteCurrentOfficeDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    office_ui::makeDanger(dialog->yesButton());
    // Cuts whatever the button does to the dialog by itself, so that a click does not close it
    // before the write has finished. This must come before the connect() below: that connection
    // also has the dialog as its receiver and would be removed too.
    disconnect(dialog->yesButton(), nullptr, dialog, nullptr);
    connect(dialog->yesButton(), &QPushButton::clicked, dialog, [this, dialog] {
        whenDone(
            container_.read(boardServiceProvider)
                ->deleteCurrentBoardOffice(entry_.boardMember.id, entry_.boardMember.memberId),
            dialog,
            [this, dialog] {
                afterChange();
                dialog->accept();
                accept(); // never shown with an outdated current office
            },
            [dialog](const QString& error) { SnackBarUtils::showErrorSnackBar(dialog, QStringLiteral("Fehler: ") + error); });
    });
    dialog->open();
}

void PositionHistoryDialog::confirmDeleteEntry(const PositionHistoryData& row)
{
    auto* dialog = new ConfirmDialog(QStringLiteral("Eintrag löschen?"), QStringLiteral("Dieser Eintrag wird dauerhaft gelöscht."),
        QStringLiteral("Abbrechen"), QStringLiteral("Löschen"), this);
    dialog->setObjectName(QStringLiteral("deleteHistoryEntryDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    office_ui::makeDanger(dialog->yesButton());
    disconnect(dialog->yesButton(), nullptr, dialog, nullptr);
    // The row may be the copy inside a delete button's lambda, which goes when the lines are
    // rebuilt, so the id is copied for use after this method has returned.
    const qint64 id = row.id;
    connect(dialog->yesButton(), &QPushButton::clicked, dialog, [this, dialog, id] {
        whenDone(
            container_.read(positionHistoryServiceProvider)->deleteHistoryEntry(id), dialog,
            [this, dialog](bool) {
                dialog->accept();
                load();
                afterChange();
            },
            [dialog](const QString& error) { SnackBarUtils::showErrorSnackBar(dialog, QStringLiteral("Fehler: ") + error); });
    });
    dialog->open();
}

// The date rules are checked here and the write is started here. A refused or failed entry leaves
// the entry dialog open with its input, so submitted() can arrive again.
void PositionHistoryDialog::openAddEntry()
{
    auto* dialog = new PositionHistoryEntryDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &PositionHistoryEntryDialog::submitted, this, [this, dialog] {
        const auto result = dialog->entry();
        const BoardMemberData& row = entry_.boardMember;
        // Without a current office there is nothing to keep: the new one simply replaces it.
        const bool rotate = result.takeOver && !row.position.trimmed().isEmpty();
        // Three cases: a rotation is checked against the start of the current office, a history
        // entry against its own period, and a takeover without a current office is not checked. An
        // empty optional means no objection.
        std::optional<QString> refusal;
        if (rotate)
            refusal = BoardService::takeOverRefusal(result.start, row.startDate);
        else if (!result.takeOver)
            refusal = PositionHistoryService::periodRefusal(result.start, result.end);
        if (refusal) {
            SnackBarUtils::showWarningSnackBar(dialog, *refusal);
            return;
        }
        QFuture<void> write;
        bool takeOver = result.takeOver;
        if (takeOver) {
            auto service = container_.read(boardServiceProvider);
            write = rotate
                ? service->rotateBoardOffice(
                      row.id, row.memberId, result.position.trimmed(), result.start, row.position, row.startDate)
                : service->updateBoardMember(row.id, result.position.trimmed(), result.start);
        } else {
            // The returned id is dropped, which makes this a QFuture<void> like the other branch,
            // so one whenDone() serves both. Empty notes are passed as no value rather than as an
            // empty string.
            write = onUiThread(container_.read(positionHistoryServiceProvider)
                                   ->addHistoryEntry(entry_.boardMember.memberId, result.position, result.start,
                                       result.end, result.notes.isEmpty() ? std::nullopt : std::optional<QString>(result.notes)))
                        .then([](qint64) {});
        }
        whenDone(
            write, dialog,
            [this, dialog, takeOver] {
                afterChange();
                dialog->accept();
                // After a takeover entry_ still holds the old office, so the dialog closes instead
                // of showing it. A history entry leaves entry_ right and just needs the rows
                // again.
                if (takeOver)
                    accept();
                else
                    load();
            },
            [dialog](const QString& error) { SnackBarUtils::showErrorSnackBar(dialog, QStringLiteral("Fehler: ") + error); });
    });
    dialog->open();
}

} // namespace velun
