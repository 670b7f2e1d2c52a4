/*
 * Shows one of four stacked pages (loading, error, empty or list) from two provider cells, the
 * delegates and their member counts, and redraws when either cell changes. Adding, editing and
 * deleting run through dialogs that stay open while the service writes. A finished write does not
 * touch the rows: it invalidates the cells, and the listeners set up in the constructor then lead
 * to a redraw. The callbacks of a write hold the dialog through a QPointer, because the user can
 * close it before the write ends.
 */
#include "presentation/phone_list/delegates_management_screen.h"

#include "core/access/accessible_interfaces.h"
#include "core/theme/app_theme.h"
#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/empty_state.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/retire_widgets.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/phone_list_providers.h"
#include "presentation/phone_list/delegate_colors.h"
#include "presentation/phone_list/widgets/delegate_chip.h"
#include "presentation/phone_list/widgets/delegate_editor_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

// fromRgba keeps the alpha held in the value, which the plain QColor constructor for a QRgb would
// drop.
const QColor kAccent = QColor::fromRgba(DelegateColors::delegationAccent);

} // namespace

// Builds the frame once; the delegate rows come from rebuild(). The order in which pages enter
// body_ matters: loading, error, empty, then the scroll area, which rebuild() selects by its
// index.
DelegatesManagementScreen::DelegatesManagementScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Delegierte verwalten"), this);
    bar_->setBackgroundColor(kAccent);
    bar_->titleLabel()->setStyleSheet(QStringLiteral("color: white;"));
    column->addWidget(bar_);

    body_ = new QStackedWidget(this);
    loading_ = addLoadingPage(body_);
    error_ = addErrorPage(body_);

    empty_ = new EmptyState(symbolIcon(Symbol::People, AppTheme::current().mutedText), QStringLiteral("Noch keine Delegierten angelegt"),
                            QStringLiteral("Tippe auf + um einen Delegierten hinzuzufügen"), body_);
    body_->addWidget(empty_);

    auto* scroll = new QScrollArea(body_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget(scroll);
    list_->setObjectName(QStringLiteral("list"));
    rowsLayout_ = new QVBoxLayout(list_);
    // The button takes 56 and the gap below it 16, which leaves 16 free above it: 56 + 16 + 16 =
    // 88.
    rowsLayout_->setContentsMargins(0, 0, 0, 88); // room below the last row for the add button
    rowsLayout_->setSpacing(0);
    scroll->setWidget(list_);
    body_->addWidget(scroll);
    column->addWidget(body_, 1);

    // The button is a child of the screen but in no layout, so it floats over the pages;
    // placeAddButton() gives it its position.
    add_ = new QPushButton(this);
    add_->setObjectName(QStringLiteral("add"));
    add_->setIcon(symbolIcon(Symbol::Add, Qt::white));
    add_->setIconSize(QSize(24, 24));
    add_->setFixedSize(56, 56);
    add_->setToolTip(QStringLiteral("Delegierten anlegen"));
    add_->setAccessibleName(QStringLiteral("Delegierten anlegen"));
    add_->setStyleSheet(QStringLiteral("QPushButton { background-color: #00796B; border: none; border-radius: 16px; }"
                                       "QPushButton:hover { background-color: #00897B; }"));
    add_->raise();
    connect(add_, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });

    // The direct rebuild() after the two listeners draws the present state without waiting for a
    // first change.
    container_.listen(delegatesProvider, this, [this] { rebuild(); });
    container_.listen(delegateMemberCountsProvider, this, [this] { rebuild(); });
    rebuild();
}

// Only 1 takes the singular; 0 is worded like 2 and above.
QString DelegatesManagementScreen::countText(int n)
{
    return QString::number(n) + QStringLiteral(" Mitglied") + (n == 1 ? QString() : QStringLiteral("er"))
        + QStringLiteral(" zugewiesen");
}

// With 3 members the second sentence reads "Die Zuweisung von 3 Mitgliedern wird aufgehoben."; the
// dative plural needs "ern" where countText() needs "er". With 0 there is no assignment to lift,
// so that sentence is left out.
QString DelegatesManagementScreen::deleteText(const QString& name, int n)
{
    if (n == 0)
        return name + QStringLiteral(" wird gelöscht.");
    return name + QStringLiteral(" wird gelöscht. Die Zuweisung von ") + QString::number(n) + QStringLiteral(" Mitglied")
        + (n == 1 ? QString() : QStringLiteral("ern")) + QStringLiteral(" wird aufgehoben.");
}

// Compares the current page with the stored pointers. The scroll area has no member of its own, so
// it is what remains when none of the three match.
QString DelegatesManagementScreen::stateName() const
{
    QWidget* w = body_->currentWidget();
    if (w == loading_)
        return QStringLiteral("loading");
    if (w == error_)
        return QStringLiteral("error");
    if (w == empty_)
        return QStringLiteral("empty");
    return QStringLiteral("list");
}

// Filters by object name because the layout also holds dividers and the closing stretch, whose
// widget() is null. Three delegates make three rows, two dividers and one stretch: six items, of
// which three are returned.
QList<QWidget*> DelegatesManagementScreen::rows() const
{
    QList<QWidget*> out;
    for (int i = 0; i < rowsLayout_->count(); ++i) {
        QWidget* w = rowsLayout_->itemAt(i)->widget();
        if (w && w->objectName() == QLatin1String("delegateRow"))
            out.append(w);
    }
    return out;
}

// Picks the page by testing for an error, then for a missing value, then for an empty list. The
// early returns leave the rows of the last list in their hidden page; they are replaced the next
// time a list is drawn.
void DelegatesManagementScreen::rebuild()
{
    AsyncValue<QList<DelegateData>> delegates;
    AsyncValue<DelegateMemberCounts> counts;
    // Either read may throw, and a throw from the counts leads to the error page just as one from
    // the delegates does.
    try {
        delegates = container_.read(delegatesProvider);
        counts = container_.read(delegateMemberCountsProvider);
    } catch (const std::exception& e) {
        error_->setText(QStringLiteral("Fehler: ") + QString::fromUtf8(e.what()));
        body_->setCurrentWidget(error_);
        return;
    }
    // Tested before hasValue(), so a cell that reports an error shows the error even if it still
    // holds a value.
    if (delegates.hasError()) {
        error_->setText(QStringLiteral("Fehler: ") + delegates.errorMessage());
        body_->setCurrentWidget(error_);
        return;
    }
    if (!delegates.hasValue()) {
        body_->setCurrentWidget(loading_);
        return;
    }
    if (delegates.value().isEmpty()) {
        body_->setCurrentWidget(empty_);
        return;
    }
    // Counts read 0 until the cell has a value; while it reloads the previous ones stay.
    const DelegateMemberCounts shown = counts.hasValue() ? counts.value() : DelegateMemberCounts {};
    // Rows are made anew rather than updated, because their buttons hold copies of the delegate
    // and the count they were made with. Dividers and the stretch have to go too, or they would
    // pile up with each redraw.
    retireLayoutItems(rowsLayout_);
    bool first = true;
    for (const DelegateData& d : delegates.value()) {
        if (!first) {
            auto* line = new QFrame(list_);
            line->setProperty("variant", QStringLiteral("divider"));
            line->setFixedHeight(1);
            rowsLayout_->addWidget(line);
        }
        first = false;
        // A delegate without an entry in the counts reads as 0 members.
        rowsLayout_->addWidget(makeRow(d, shown.value(d.id, 0), list_));
    }
    // The list widget grows to the height of the view; the stretch takes the spare height and
    // keeps a short list at the top.
    rowsLayout_->addStretch(1);
    // Index 3 is the scroll area, the fourth page added. Adding a page before it in the
    // constructor means changing this number.
    body_->setCurrentWidget(body_->widget(3));
}

// Makes one row and wires its two buttons. The object name is what rows() searches for, and the
// property lets a caller tell which delegate a row stands for.
QWidget* DelegatesManagementScreen::makeRow(const DelegateData& d, int count, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("delegateRow"));
    row->setProperty("delegateId", d.id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 8, 8, 8);
    layout->setSpacing(16);

    auto* circle = new QLabel(row);
    circle->setObjectName(QStringLiteral("avatar"));
    const QColor colour = DelegateColors::toColor(d.color, DelegateColors::delegationAccent);
    circle->setProperty("colour", colour);
    circle->setPixmap(delegateAvatar(colour, 40, devicePixelRatioF(), 0.15));
    layout->addWidget(circle);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(d.name, row);
    name->setObjectName(QStringLiteral("name"));
    // Without this QLabel would guess the format, and a name that contains markup could be drawn
    // as rich text.
    name->setTextFormat(Qt::PlainText);
    QFont f = name->font();
    f.setWeight(QFont::DemiBold);
    name->setFont(f);
    texts->addWidget(name);
    auto* countLabel = new QLabel(countText(count), row);
    countLabel->setObjectName(QStringLiteral("count"));
    countLabel->setTextFormat(Qt::PlainText);
    texts->addWidget(countLabel);
    // The notes are optional, and an empty text counts as none, so no blank third line appears.
    if (d.notes && !d.notes->isEmpty()) {
        auto* notes = new QLabel(row);
        notes->setObjectName(QStringLiteral("notes"));
        notes->setTextFormat(Qt::PlainText);
        notes->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()));
        // Line breaks become spaces so that the label keeps to one line: "Mo\nDi" shows as "Mo
        // Di". What does not fit into 420 pixels ends in an ellipsis, while the tooltip gets the
        // whole text.
        QString oneLine = *d.notes;
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
        notes->setText(notes->fontMetrics().elidedText(oneLine, Qt::ElideRight, 420));
        notes->setToolTip(*d.notes);
        texts->addWidget(notes);
    }
    layout->addLayout(texts, 1);

    auto* edit = new QToolButton(row);
    edit->setObjectName(QStringLiteral("edit"));
    edit->setIcon(symbolIcon(Symbol::Edit, QColor(0x61, 0x61, 0x61)));
    edit->setIconSize(QSize(22, 22));
    edit->setAutoRaise(true);
    edit->setToolTip(QStringLiteral("Bearbeiten"));
    // The delegate's name is part of the accessible name, since otherwise the buttons of all rows
    // would sound the same to a screen reader.
    edit->setAccessibleName(d.name + QStringLiteral(" bearbeiten"));
    // The delegate is captured by value, as the reference passed to makeRow() need not last until
    // the click.
    connect(edit, &QToolButton::clicked, this, [this, d] { openEditor(d); });
    layout->addWidget(edit);

    auto* del = new QToolButton(row);
    del->setObjectName(QStringLiteral("delete"));
    del->setIcon(symbolIcon(Symbol::Delete, QColor(0xE5, 0x39, 0x35)));
    del->setIconSize(QSize(22, 22));
    del->setAutoRaise(true);
    del->setToolTip(QStringLiteral("Löschen"));
    del->setAccessibleName(d.name + QStringLiteral(" löschen"));
    // The count is the one this row shows; new counts lead to new rows and so to new captures.
    connect(del, &QToolButton::clicked, this, [this, d, count] { confirmDelete(d, count); });
    layout->addWidget(del);
    return row;
}

// Without a delegate the dialog creates one, with a delegate it edits that one. open() returns at
// once, so the answer arrives later through saveRequested, and the returned pointer holds only
// until the dialog closes.
DelegateEditorDialog* DelegatesManagementScreen::openEditor(const std::optional<DelegateData>& delegate)
{
    auto* dialog = new DelegateEditorDialog(delegate, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &DelegateEditorDialog::saveRequested, this, [this, dialog] { save(dialog); });
    dialog->open();
    return dialog;
}

void DelegatesManagementScreen::save(DelegateEditorDialog* dialog)
{
    const QString name = dialog->nameText().trimmed();
    // A name of nothing but spaces saves nothing and leaves the dialog open.
    if (name.isEmpty())
        return;
    const QString noteText = dialog->notesText().trimmed();
    // Blank notes are stored as no value and not as an empty string.
    const std::optional<QString> notes = noteText.isEmpty() ? std::nullopt : std::optional<QString>(noteText);
    QPointer<DelegateEditorDialog> guard(dialog);
    QFuture<void> write;
    try {
        const auto service = container_.read(delegateServiceProvider);
        // The dialog remembers what it was opened for. An edit goes by the id, while a new
        // delegate also gets the mode of the active view.
        if (dialog->delegate()) {
            write = service->updateDelegate(dialog->delegate()->id, name, notes, dialog->chosenColor());
        } else {
            const QString mode = container_.read(activeViewProvider);
            // Creating yields the new delegate; the empty continuation drops it so that both
            // branches fit one QFuture<void>.
            write = onUiThread(service->createDelegate(name, mode, dialog->chosenColor(), notes)).then([](const DelegateData&) {});
        }
    } catch (const std::exception& e) {
        // The write did not start and the button is still enabled, so the user can simply press
        // again.
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + QString::fromUtf8(e.what()));
        return;
    }
    dialog->confirmButton()->setEnabled(false); // one write per press
    // The created flag is worked out now, while the dialog surely exists, and not in the callback,
    // where it may be gone.
    whenDone(
        write, this,
        [this, guard, name, created = !dialog->delegate()] {
            // Both cells are marked stale before the dialog closes.
            container_.invalidate(delegatesProvider);
            container_.invalidate(delegateMemberCountsProvider);
            // A dialog the user has already closed can live on for a moment until it is deleted;
            // the visibility test keeps it from being accepted a second time.
            if (guard && guard->isVisible())
                guard->accept();
            // The new card shows somewhere in the list; the keyboard stays where it was.
            if (created)
                tellMessage(this, QStringLiteral("Delegierter \"%1\" wurde angelegt").arg(name));
        },
        [this, guard](const QString& error) {
            // The dialog stays open with what was typed, ready for another try.
            if (guard)
                guard->confirmButton()->setEnabled(true);
            SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error);
        });
}

// The count serves only the wording of the question. As with openEditor(), the call returns before
// the user has answered.
ConfirmDialog* DelegatesManagementScreen::confirmDelete(const DelegateData& delegate, int count)
{
    auto* dialog = new ConfirmDialog(QStringLiteral("Delegierten löschen?"), deleteText(delegate.name, count),
                                     QStringLiteral("Abbrechen"), QStringLiteral("Löschen"), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->yesButton()->setProperty("variant", QStringLiteral("text"));
    dialog->yesButton()->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(AppTheme::current().ink(QColor(0xE53935)).name()));
    // The dialog stays open until the store has done the deletion.
    disconnect(dialog->yesButton(), &QPushButton::clicked, dialog, nullptr);
    // Only the id is needed later, and a copy of it does not depend on the caller's delegate.
    const qint64 id = delegate.id;
    connect(dialog->yesButton(), &QPushButton::clicked, this, [this, dialog, id] { remove(dialog, id); });
    dialog->open();
    return dialog;
}

// Follows the same course as save(): start the write, lock the button, then close on success or
// unlock on failure.
void DelegatesManagementScreen::remove(ConfirmDialog* dialog, qint64 id)
{
    QPointer<ConfirmDialog> guard(dialog);
    QFuture<void> write;
    try {
        write = container_.read(delegateServiceProvider)->deleteDelegate(id);
    } catch (const std::exception& e) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + QString::fromUtf8(e.what()));
        return;
    }
    dialog->yesButton()->setEnabled(false);
    whenDone(
        write, this,
        [this, guard] {
            container_.invalidate(delegatesProvider);
            container_.invalidate(delegateMemberCountsProvider);
            // Phone list entries carry the id of their delegate, so they are stale as well once
            // that delegate is deleted.
            container_.invalidate(phoneListEntriesProvider);
            if (guard && guard->isVisible())
                guard->accept();
        },
        [this, guard](const QString& error) {
            if (guard)
                guard->yesButton()->setEnabled(true);
            SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error);
        });
}

// No layout moves the add button, so it has to follow each change of size from here.
void DelegatesManagementScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeAddButton();
}

// Keeps 16 pixels to the right and bottom edges: on a screen of 400 by 600 the 56 pixel button
// lands at 328, 528. raise() keeps it above the pages.
void DelegatesManagementScreen::placeAddButton()
{
    add_->move(width() - add_->width() - 16, height() - add_->height() - 16);
    add_->raise();
}

} // namespace velun
