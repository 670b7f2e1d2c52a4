/*
 * Lets the user tick options in a searchable list while a working copy of the choice, selected_,
 * follows along. A tick made by mouse or keyboard goes from eventFilter() through toggle() to the
 * list's itemChanged signal, and itemTicked() then updates selected_. The "Keine" and "Alle"
 * buttons work the other way: they change selected_ and let refreshList() rebuild the rows with
 * the signals blocked. Searching narrows only listed_, so hidden options keep their state.
 * confirm() closes the sheet and then hands the choice to the change action.
 */
#include "core/widgets/multi_select_filter_sheet.h"

#include "core/theme/app_theme.h"

#include "core/access/accessible_check_list.h"
#include "core/access/accessible_interfaces.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_character_filter.h"
#include "core/widgets/line_edit_icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace velun {

MultiSelectFilterSheet::MultiSelectFilterSheet(const QString& title, const QStringList& options,
                                               const QStringList& selected, const QColor& accent,
                                               ChangeAction onChanged, QWidget* parent)
    : BottomSheet(parent, 0.6), options_(options), listed_(options), onChanged_(std::move(onChanged))
{
    // Duplicates are dropped, since the button shows the size of this list: "Nord" given twice
    // counts as 1. A value missing from the options is kept and counted too, although no row shows
    // it.
    for (const QString& s : selected) {
        if (!selected_.contains(s))
            selected_.append(s);
    }
    setWindowTitle(title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 16);
    layout->addWidget(makeGrabHandle(this));

    auto* header = new QHBoxLayout;
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = titleLabel->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(AppTheme::textPoints(16));
    titleLabel->setFont(titleFont);
    QPalette titlePalette = titleLabel->palette();
    const ThemeData& theme = AppTheme::current();
    const QColor accentText = theme.ink(accent);
    titlePalette.setColor(QPalette::WindowText, accentText);
    titleLabel->setPalette(titlePalette);
    header->addWidget(titleLabel, 1);
    auto* none = new QPushButton(QStringLiteral("Keine"), this);
    auto* all = new QPushButton(QStringLiteral("Alle"), this);
    for (QPushButton* b : {none, all}) {
        b->setFlat(true);
        // Push buttons in a dialog are auto-default, so Return in the search field could press one
        // of them, such as "Keine", and wipe the choice. The confirm button is set the same way.
        b->setAutoDefault(false);
        // Text buttons: without the variant the theme fills them in its primary colour, on
        // which the accent-coloured label does not show.
        b->setProperty("variant", QStringLiteral("text"));
        b->setStyleSheet(QStringLiteral("color: %1; padding: 2px 8px;").arg(accentText.name()));
        header->addWidget(b);
    }
    connect(none, &QPushButton::clicked, this, &MultiSelectFilterSheet::selectNone);
    connect(all, &QPushButton::clicked, this, &MultiSelectFilterSheet::selectAll);
    layout->addLayout(header);

    search_ = new QLineEdit(this);

    markAsSearchField(search_);
    search_->setAccessibleName(QStringLiteral("Suche"));
    search_->setObjectName(QStringLiteral("search"));
    search_->setPlaceholderText(QStringLiteral("Suchen..."));
    search_->setClearButtonEnabled(true);
    addLeadingIcon(search_, style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Suche"));
    connect(search_, &QLineEdit::textChanged, this, &MultiSelectFilterSheet::search);
    layout->addWidget(search_);

    list_ = new QListWidget(this);
    // Takes the window title, which therefore has to be set before this.
    list_->setAccessibleName(windowTitle());
    exposeAsCheckList(list_);
    list_->setObjectName(QStringLiteral("options"));
    // The check marks alone carry the choice; the list still has a current row, which the keyboard
    // acts on.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setUniformItemSizes(true);
    // The whole row ticks, as a check row does, by a click anywhere on it and by Space or
    // Return on the current row; the choice follows the tick however it was made.
    list_->installEventFilter(this);
    // Mouse events arrive at the viewport and key presses at the list itself, so both need the
    // filter.
    list_->viewport()->installEventFilter(this);
    connect(list_, &QListWidget::itemChanged, this, &MultiSelectFilterSheet::itemTicked);
    layout->addWidget(list_, 1);

    confirm_ = new QPushButton(this);
    confirm_->setObjectName(QStringLiteral("confirm"));
    confirm_->setAutoDefault(false);
    confirm_->setMinimumHeight(40);
    confirm_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                           " font-weight: bold; }")
                                .arg(theme.fill(accent, Qt::white).name()));
    connect(confirm_, &QPushButton::clicked, this, &MultiSelectFilterSheet::confirm);
    layout->addWidget(confirm_);

    // Both need the widgets made above, and they bring the rows and the button's text in line with
    // the initial selection.
    refreshList();
    refreshButton();
}

MultiSelectFilterSheet* MultiSelectFilterSheet::open(QWidget* parent, const QString& title, const QStringList& options,
                                                     const QStringList& selected, const QColor& accent,
                                                     ChangeAction onChanged)
{
    auto* sheet = new MultiSelectFilterSheet(title, options, selected, accent, std::move(onChanged), parent);
    // The returned pointer is valid only until the sheet closes; a caller that keeps it needs a
    // QPointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Qualified because the static open() of this class hides the one of QDialog. The call returns
    // at once, and the answer comes through the change action.
    sheet->QDialog::open();
    return sheet;
}

void MultiSelectFilterSheet::showEvent(QShowEvent* event)
{
    BottomSheet::showEvent(event);
    search_->setFocus();
}

void MultiSelectFilterSheet::search(const QString& text)
{
    // An empty search brings back the full list in its original order.
    if (text.isEmpty()) {
        listed_ = options_;
    } else {
        // Both sides are lowered, so case does not matter and a match may sit anywhere: "NO" finds
        // "Nord" as well as "Bruno".
        const QString needle = text.toLower();
        listed_.clear();
        for (const QString& o : options_) {
            if (o.toLower().contains(needle))
                listed_.append(o);
        }
    }
    refreshList();
}

bool MultiSelectFilterSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tick = key->key() == Qt::Key_Space || key->key() == Qt::Key_Select || key->key() == Qt::Key_Return
            || key->key() == Qt::Key_Enter;
        // The Enter key of the number pad carries the keypad modifier, which is masked out so that
        // it ticks as well. With Shift, Ctrl or Alt held, the key goes on to the list.
        if (tick && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A held key ticks once, as its repeats are swallowed without effect. The event is
            // consumed even without a current row, so neither the list nor the dialog acts on it
            // afterwards.
            if (QListWidgetItem* item = list_->currentItem(); item && !key->isAutoRepeat())
                toggle(item);
            return true;
        }
    }
    if (watched == list_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease: {
            // Taken here, not left to the check box of the row, which would tick it a second time.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            QListWidgetItem* item = list_->itemAt(mouse->position().toPoint());
            // Clicks below the last row and those of other buttons are left to the list.
            if (!item || mouse->button() != Qt::LeftButton)
                break;
            // The press only moves the focus and the current row, so that Space continues from
            // there; the release does the ticking. A double click has two releases and so leaves
            // the row as it was, while its second press is just consumed.
            if (event->type() == QEvent::MouseButtonPress) {
                list_->setFocus(Qt::MouseFocusReason);
                list_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            } else if (event->type() == QEvent::MouseButtonRelease) {
                toggle(item);
            }
            return true;
        }
        default:
            break;
        }
    }
    return BottomSheet::eventFilter(watched, event);
}

void MultiSelectFilterSheet::toggle(QListWidgetItem* item)
{
    // Does not touch selected_ itself: the new check state makes the list emit itemChanged, which
    // runs itemTicked().
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void MultiSelectFilterSheet::itemTicked(QListWidgetItem* item)
{
    const QString option = item->data(Qt::UserRole).toString();
    if (item->checkState() == Qt::Checked) {
        // The signal comes for any change of an item's data, so an option already chosen must not
        // be added again. New ones go to the end, which keeps the order of choosing.
        if (!selected_.contains(option))
            selected_.append(option);
    } else {
        selected_.removeAll(option);
    }
    refreshButton();
}

void MultiSelectFilterSheet::selectNone()
{
    selected_.clear();
    // Reads selected_, so it has to follow the change. As it blocks the list's signals,
    // itemTicked() does not run and the button needs its own refresh.
    refreshList();
    refreshButton();
    tellChoice();
}

void MultiSelectFilterSheet::selectAll()
{
    // Every option, also those the search hides.
    for (const QString& o : options_) {
        // Earlier choices keep their place: with "Sued" chosen out of "Nord", "Sued" and "West",
        // the result is "Sued", "Nord", "West".
        if (!selected_.contains(o))
            selected_.append(o);
    }
    refreshList();
    refreshButton();
    tellChoice();
}

// The ticks change out of view of the keyboard, which stays on the button.
void MultiSelectFilterSheet::tellChoice()
{
    tellMessage(this, selected_.isEmpty() ? QStringLiteral("Keine ausgewählt")
                                          : QStringLiteral("%1 ausgewählt").arg(selected_.size()));
}

void MultiSelectFilterSheet::confirm()
{
    // Closing schedules the sheet for deletion, so the choice and the action are copied first. The
    // action then no longer depends on the sheet, even if it runs an event loop of its own.
    const QStringList chosen = selected_;
    const ChangeAction action = onChanged_;
    accept();
    if (action)
        action(chosen);
}

void MultiSelectFilterSheet::refreshList()
{
    // Showing the choice is no change of it.
    const QSignalBlocker block(list_);
    // Deletes the old items, so no item pointer may be kept across a refresh.
    list_->clear();
    for (const QString& o : listed_) {
        auto* item = new QListWidgetItem(o, list_);
        // Without the blocker this line alone would lose ticks: the item has no check state yet
        // and counts as unchecked, so itemTicked() would remove the option from selected_ before
        // it is looked up below.
        item->setData(Qt::UserRole, o);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(selected_.contains(o) ? Qt::Checked : Qt::Unchecked);
    }
}

void MultiSelectFilterSheet::refreshButton()
{
    // An empty choice stands for no restriction, hence "Alle anzeigen"; three ticks give "3
    // ausgewählt — Übernehmen".
    confirm_->setText(selected_.isEmpty() ? QStringLiteral("Alle anzeigen")
                                          : QStringLiteral("%1 ausgewählt — Übernehmen").arg(selected_.size()));
}

} // namespace velun
