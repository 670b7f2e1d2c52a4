/*
 * Shows the board or faction holders of one data mode, with upcoming jubilees above them.
 * Providers drive the display: a change to the members or the jubilees runs rebuild, which picks
 * one of three stacked pages and, for the list, creates all cards anew. Edit mode is likewise
 * applied by rebuilding. Ordering writes through the board service and then refreshes the board's
 * cells, while export and mail run as chains of asynchronous steps that report on this screen.
 */
#include "presentation/offices/board_screen.h"

#include "core/state/providers.h"
#include "core/utils/export_filename.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/email_draft.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/board_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/providers/export_service_provider.h"
#include "domain/services/board_service.h"
#include "domain/services/export/export_service.h"
#include "presentation/common/export_flow.h"
#include "presentation/member/widgets/member_symbols.h"
#include "presentation/offices/add_board_member_screen.h"
#include "presentation/offices/widgets/board_jubilee_card.h"
#include "presentation/offices/widgets/board_export_dialog.h"
#include "presentation/offices/widgets/board_jubilee_settings_dialog.h"
#include "presentation/offices/widgets/board_member_card.h"
#include "presentation/offices/widgets/office_symbols.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

// Indexes into pages_. The order must match that of the addWidget calls in the constructor:
// loading 0, message 1, list 2.
enum Page { LoadingPage, MessagePage, ListPage };

} // namespace

// The data mode is read once and kept for the life of the screen, so title, colours, writes,
// exports and mails all use the same mode even if the active view changes later.
BoardScreen::BoardScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , lf_(container.read(activeViewProvider) == QLatin1String("lf"))
{
    setObjectName(QStringLiteral("boardScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(lf_ ? QStringLiteral("Fraktionsmitglieder") : QStringLiteral("Vorstand"), this);
    bar_->setBackgroundColor(office_ui::modeColor(lf_));
    jubileeAction_ = office_ui::iconButton(officeSymbolIcon(OfficeSymbol::Medal, Qt::white), QStringLiteral("Vorstandsjubiläen"), bar_);
    editAction_ = office_ui::iconButton(office_ui::editModeIcon(false), QStringLiteral("Bearbeiten"), bar_);
    exportAction_ = office_ui::iconButton(symbolIcon(Symbol::Download, Qt::white), QStringLiteral("Exportieren"), bar_);
    emailAction_ = office_ui::iconButton(memberSymbolIcon(MemberSymbol::Mail, Qt::white), QStringLiteral("Email an alle"), bar_);
    for (auto* action : { jubileeAction_, editAction_, exportAction_, emailAction_ })
        bar_->addActionWidget(action);
    column->addWidget(bar_);

    pages_ = new QStackedWidget(this);
    pages_->addWidget(new LoadingIndicator(QString(), pages_));
    message_ = new QLabel(pages_);
    // Error texts are shown in this label too; as plain text, any markup characters in them appear
    // literally.
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    pages_->addWidget(message_);
    scroll_ = new QScrollArea(pages_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    pages_->addWidget(scroll_);
    column->addWidget(pages_, 1);

    add_ = office_ui::floatingAddButton(this, office_ui::modeColor(lf_));

    connect(jubileeAction_, &QToolButton::clicked, this, [this] { showBoardJubileeSettingsDialog(container_, this); });
    connect(editAction_, &QToolButton::clicked, this, [this] { setEditMode(!editMode_); });
    connect(exportAction_, &QToolButton::clicked, this, &BoardScreen::exportBoard);
    connect(emailAction_, &QToolButton::clicked, this, &BoardScreen::emailAll);
    connect(add_, &QPushButton::clicked, this, &BoardScreen::openAddScreen);
    // Both providers feed the same page, so either one changing rebuilds the whole list.
    container_.listen(activeBoardMembersProvider, this, [this] { rebuild(); });
    container_.listen(upcomingBoardJubileesProvider, this, [this] { rebuild(); });
    rebuild();
}

// Cards receive the edit mode as an option when they are created, so switching it needs a rebuild
// as well as the new icon and tooltip.
void BoardScreen::setEditMode(bool on)
{
    editMode_ = on;
    editAction_->setToolTip(on ? QStringLiteral("Bearbeitung beenden") : QStringLiteral("Bearbeiten"));
    // The button shows only an icon, so its accessible name has to follow the tooltip when the
    // action changes its meaning.
    editAction_->setAccessibleName(editAction_->toolTip());
    editAction_->setIcon(office_ui::editModeIcon(on));
    rebuild();
}

QList<BoardMemberCard*> BoardScreen::cards() const
{
    // The list is null until the first one is built. It stays in place behind a loading or message
    // page, so the cards found are those of the list built last.
    return list_ ? list_->findChildren<BoardMemberCard*>() : QList<BoardMemberCard*> {};
}

QString BoardScreen::messageText() const
{
    // Also empty on the loading page, since the label may still hold an earlier text.
    return pages_->currentIndex() == MessagePage ? message_->text() : QString();
}

// Picks the page from the state of the members provider, in the order error, loading, empty, list.
// The early returns leave the previous list widget untouched; only a filled board replaces it.
void BoardScreen::rebuild()
{
    const AsyncValue<QList<BoardMemberWithDetails>> board = container_.read(activeBoardMembersProvider);
    if (board.hasError()) {
        message_->setText(QStringLiteral("Fehler: ") + board.errorMessage());
        pages_->setCurrentIndex(MessagePage);
        return;
    }
    if (!board.hasValue()) {
        pages_->setCurrentIndex(LoadingPage);
        return;
    }
    const QList<BoardMemberWithDetails>& entries = board.value();
    if (entries.isEmpty()) {
        message_->setText(lf_ ? QStringLiteral("Keine Fraktionsmitglieder\n\nTippe auf + um welche hinzuzufügen")
                              : QStringLiteral("Keine Vorstandsmitglieder\n\nTippe auf + um welche hinzuzufügen"));
        pages_->setCurrentIndex(MessagePage);
        return;
    }
    // Taken before the new list replaces the old one, so that a move or an edit does not throw the
    // user back to the top. The first list starts at 0.
    const int scrollPosition = list_ ? scroll_->verticalScrollBar()->value() : 0;
    auto* list = new QWidget;
    auto* cardsColumn = new QVBoxLayout(list);
    cardsColumn->setContentsMargins(16, 16, 16, 16);
    cardsColumn->setSpacing(8);
    // The old card belongs to the list about to be deleted, so the pointer is cleared here and set
    // again only if a new card is made.
    jubileeCard_ = nullptr;
    const AsyncValue<QList<BoardJubilee>> jubilees = container_.read(upcomingBoardJubileesProvider);
    // Jubilees are an extra: while they are loading, have failed or are empty, the card is left
    // out and the members still appear.
    if (jubilees.hasData() && !jubilees.value().isEmpty()) {
        jubileeCard_ = new BoardJubileeCard(container_, jubilees.value(), lf_, list);
        cardsColumn->addWidget(jubileeCard_);
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const qint64 id = entries[i].boardMember.id;
        BoardMemberCard::Options options;
        options.lf = lf_;
        options.editMode = editMode_;
        // With three entries, index 0 is first and index 2 is last; a single entry is both at
        // once.
        options.first = i == 0;
        options.last = i == entries.size() - 1;
        // The callbacks hold the id, not the index, so they keep naming the same holder whatever
        // the order becomes.
        options.moveUp = [this, id] { move(id, true); };
        options.moveDown = [this, id] { move(id, false); };
        options.id = id;
        options.screen = this;
        cardsColumn->addWidget(new BoardMemberCard(container_, entries[i], options, list));
    }
    // Room below the last card, so that the add button covers none.
    cardsColumn->addSpacing(88);
    // The stretch takes the spare height, so a few cards stay at the top instead of spreading over
    // the page.
    cardsColumn->addStretch(1);
    scroll_->setWidget(list); // deletes the previous list
    list_ = list;
    scroll_->verticalScrollBar()->setValue(scrollPosition);
    pages_->setCurrentIndex(ListPage);
    // New cards join the focus chain behind the add button, which has existed since the
    // constructor, so the tab order has to be set again for each new list.
    office_ui::tabToFloatingButtonLast(this, add_);
}

// Sends the move to the service together with the mode. The cards are not touched here: refreshing
// the board's cells after a success brings the new order back through rebuild.
void BoardScreen::move(qint64 id, bool up)
{
    auto service = container_.read(boardServiceProvider);
    // A failed move is not reported; the list stays as stored.
    whenDone(
        service->reorderBoardMember(id, up, lf_ ? QStringLiteral("lf") : QStringLiteral("og")), this,
        [this] { refreshBoardCells(container_); }, [](const QString&) {});
}

// Runs in three steps, each started by the one before: read the settings, ask for the options in
// the dialog, then build and save the document. A failure to read the settings is reported here;
// saving is left to saveExportAndReport.
void BoardScreen::exportBoard()
{
    const bool lf = lf_;
    office_ui::withSettings(
        container_, this,
        [this, lf](const SettingsData& settings) {
            // The local group's name is handed to the dialog only for the board; for the faction
            // it gets no value.
            const std::optional<QString> ogName = lf ? std::nullopt : settings.ogName;
            whenDone(
                showBoardExportDialog(this, ogName, !lf), this,
                [this, lf](const std::optional<BoardExportOptions>& chosen) {
                    // No value means that no options were chosen, so nothing is exported.
                    if (!chosen)
                        return;
                    auto service = container_.read(exportServiceProvider);
                    const QString label = lf ? QStringLiteral("fraktionsmitglieder") : QStringLiteral("vorstand");
                    const BoardExportOptions& o = *chosen;
                    // The form is handled first and returns, because it takes just its three own
                    // values and none of the list options below.
                    if (o.format == ExportFormat::formblatt) {
                        saveExportAndReport(this, service,
                            service->exportBoardFormblattPdf({ .bezirk = o.bezirk, .datum = o.datum, .ortsgruppe = o.ortsgruppe }),
                            SaveAs::pdf, buildExportFilename(QStringLiteral("pdf"), QStringLiteral("formblatt20_vorstand")));
                        return;
                    }
                    const BoardExporter::ListOptions list {
                        .dataMode = lf ? QStringLiteral("lf") : QStringLiteral("og"),
                        .includeAddress = o.includeAddress,
                        .includeEmail = o.includeEmail,
                        .includeHistory = o.includeHistory,
                        .includePhone = o.includePhone,
                        .includePosition = o.includePosition,
                        .includeSince = o.includeSince,
                    };
                    // With the form already dealt with, every format other than Excel ends up as
                    // PDF.
                    if (o.format == ExportFormat::excel)
                        saveExportAndReport(this, service, service->exportBoardToExcel(list), SaveAs::excel,
                            buildExportFilename(QStringLiteral("xlsx"), label));
                    else
                        saveExportAndReport(this, service, service->exportBoardToPdf(list), SaveAs::pdf,
                            buildExportFilename(QStringLiteral("pdf"), label));
                },
                [](const QString&) {});
        },
        [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler beim Export: ") + error); });
}

// Fetches the addresses first and the settings second, then opens one draft for all of them. The
// settings are needed only for the subject, so an empty address list ends with a warning before
// they are read. Either read failing shows an error instead of a draft.
void BoardScreen::emailAll()
{
    const bool lf = lf_;
    // Both are read afresh, so the addresses are those stored at this moment.
    auto addresses = container_.read(boardServiceProvider)->getAllBoardEmails(lf ? QStringLiteral("lf") : QStringLiteral("og"));
    whenDone(
        addresses, this,
        [this, lf](const QStringList& list) {
            if (list.isEmpty()) {
                SnackBarUtils::showWarningSnackBar(this, QStringLiteral("Keine Email-Adressen gefunden"));
                return;
            }
            office_ui::withSettings(
                container_, this,
                [this, list, lf](const SettingsData& settings) {
                    const QString subject
                        = office_ui::emailSubject(settings, lf ? QStringLiteral("faction") : QStringLiteral("board"));
                    // The board's mail goes to the To field, comma-joined, whatever separator is set.
                    openEmailDraft(this, list.join(QLatin1Char(',')), subject);
                },
                [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
        },
        [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
}

void BoardScreen::openAddScreen()
{
    // The mode is passed along, so the new holder is stored under the mode this screen shows.
    if (auto* nav = Navigator::of(this))
        nav->push(new AddBoardMemberScreen(container_, lf_));
}

// The add button is not part of the column layout, so it has to be placed by hand whenever the
// size changes.
void BoardScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    office_ui::placeFloatingButton(this, add_);
}

} // namespace velun
