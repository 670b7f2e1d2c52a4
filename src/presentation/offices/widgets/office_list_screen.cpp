/*
 * Lays out a list screen and switches its body between loading, message and card pages held in one
 * stacked widget. A subclass implements rebuild() and picks the page: showLoading(),
 * showMessage(), or startList(), filling the returned column, and then showList(). The new column
 * is built apart from the visible one, so the old cards stay on screen until the swap. Export and
 * e-mail run as chained futures that take the screen as their context.
 */
#include "presentation/offices/widgets/office_list_screen.h"

#include "core/state/providers.h"
#include "core/utils/export_filename.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/bulk_email_sender.h"
#include "core/widgets/export_format_dialog.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/export_service_provider.h"
#include "domain/services/export/export_service.h"
#include "presentation/common/export_flow.h"
#include "presentation/member/widgets/member_symbols.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

OfficeListScreen::OfficeListScreen(ProviderContainer& container, const QString& title, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(title, this);
    bar_->setBackgroundColor(color);
    editAction_ = office_ui::iconButton(office_ui::editModeIcon(false), QStringLiteral("Bearbeiten"), bar_);
    exportAction_ = office_ui::iconButton(symbolIcon(Symbol::Download, Qt::white), QStringLiteral("Exportieren"), bar_);
    emailAction_ = office_ui::iconButton(memberSymbolIcon(MemberSymbol::Mail, Qt::white), QStringLiteral("Email an alle"), bar_);
    for (auto* action : { editAction_, exportAction_, emailAction_ })
        bar_->addActionWidget(action);
    column->addWidget(bar_);
    pages_ = new QStackedWidget(this);
    // Has to stay the first page: showLoading() selects it by index 0, while the other pages are
    // selected by widget.
    pages_->addWidget(new LoadingIndicator(QString(), pages_));
    scroll_ = new QScrollArea(pages_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    pages_->addWidget(scroll_);
    column->addWidget(pages_, 1);
    // Kept out of the layout and created after the pages, so that it lies over them; resizeEvent()
    // gives it its place.
    add_ = office_ui::floatingAddButton(this, color);

    connect(editAction_, &QToolButton::clicked, this, [this] { setEditMode(!editMode_); });
    connect(exportAction_, &QToolButton::clicked, this, [this] { exportList(); });
    connect(emailAction_, &QToolButton::clicked, this, [this] { emailAll(); });
    connect(add_, &QPushButton::clicked, this, [this] { openAddScreen(); });
}

void OfficeListScreen::setEditMode(bool on)
{
    // Set before rebuild(), so that cards built there already see the new mode through editMode().
    editMode_ = on;
    editAction_->setToolTip(on ? QStringLiteral("Bearbeitung beenden") : QStringLiteral("Bearbeiten"));
    editAction_->setAccessibleName(editAction_->toolTip());
    editAction_->setIcon(office_ui::editModeIcon(on));
    rebuild();
}

QWidget* OfficeListScreen::messagePage() const
{
    // An old message page stays in the stack after another page takes over, so message_ being set
    // does not mean that it shows.
    return pages_->currentWidget() == message_ ? message_ : nullptr;
}

void OfficeListScreen::showLoading()
{
    pages_->setCurrentIndex(0);
}

void OfficeListScreen::showMessage(QWidget* page)
{
    // `page` has to be a new widget on each call, because the previous one is scheduled for
    // deletion here. deleteLater() lets a handler of the old page finish if it led to this call.
    if (message_) {
        pages_->removeWidget(message_);
        message_->deleteLater();
    }
    message_ = page;
    pages_->addWidget(page);
    pages_->setCurrentWidget(page);
}

QVBoxLayout* OfficeListScreen::startList()
{
    // Drops a column that was started but not shown; after a showList() the pointer is null and
    // nothing happens.
    delete nextList_;
    nextList_ = new QWidget;
    auto* cards = new QVBoxLayout(nextList_);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(8);
    return cards;
}

void OfficeListScreen::showList()
{
    // Needs a startList() since the last showList(), which leaves nextList_ null. The 88 below is
    // the button's 56 plus its 16 from the screen's edge, with 16 to spare.
    auto* cards = static_cast<QVBoxLayout*>(nextList_->layout());
    // Room below the last card, so that the add button covers none.
    cards->addSpacing(88);
    // Takes up spare height, so that a few cards stay at the top instead of spreading over the
    // viewport.
    cards->addStretch(1);
    // Read before the swap, since setWidget() resets the scroll bar. Setting it afterwards is
    // clamped to the new range, so a list that became shorter does not scroll past its end.
    const int position = list_ ? scroll_->verticalScrollBar()->value() : 0;
    scroll_->setWidget(nextList_); // deletes the previous list
    list_ = nextList_;
    nextList_ = nullptr;
    scroll_->verticalScrollBar()->setValue(position);
    pages_->setCurrentWidget(scroll_);
    office_ui::tabToFloatingButtonLast(this, add_);
}

void OfficeListScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    office_ui::placeFloatingButton(this, add_);
}

void OfficeListScreen::emailAddresses(QFuture<QStringList> addresses, const QString& subjectKey)
{
    // The settings are read only once the addresses have arrived; `list` is copied into the inner
    // callback, which may run after this one has returned.
    whenDone(
        addresses, this,
        [this, subjectKey](const QStringList& list) {
            office_ui::withSettings(
                container_, this,
                [this, list, subjectKey](const SettingsData& settings) {
                    sendBulkEmail(this, list, office_ui::emailSubject(settings, subjectKey));
                },
                [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
        },
        [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
}

void OfficeListScreen::exportDocuments(const QString& title, const QString& label, Writer excel, Writer pdf)
{
    whenDone(
        showExportFormatDialog(this, title), this,
        [this, label, excel = std::move(excel), pdf = std::move(pdf)](std::optional<ExportFormat> format) {
            // No format means that the dialog was left without a choice: neither writer runs and
            // no file is written.
            if (!format)
                return;
            auto service = container_.read(exportServiceProvider);
            if (*format == ExportFormat::excel)
                saveExportAndReport(this, service, excel(*service), SaveAs::excel,
                    buildExportFilename(QStringLiteral("xlsx"), label));
            else
                saveExportAndReport(this, service, pdf(*service), SaveAs::pdf,
                    buildExportFilename(QStringLiteral("pdf"), label));
        },
        [](const QString&) {});
}

} // namespace velun
