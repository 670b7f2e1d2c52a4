#include "core/access/accessible_interfaces.h"

#include "core/access/accessibility_bus.h"
#include "core/access/accessible_event_flow.h"
#include "core/access/reading_order.h"
#include "core/widgets/application_filter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QValidator>
#include <QWindow>

#include <memory>

namespace velun {

namespace {

constexpr const char* kFollowed = "velunChoiceFollowed";
constexpr const char* kWatchedSelection = "velunWatchedSelection";

// Selects the box's current entry in its list, where Qt selects it only on opening. A closed list
// has no current item: Qt's list tells each new current item as focused, so twenty boxes refilled
// at once would each take the focus from the box the user is in.
void selectChoice(QComboBox* box)
{
    QItemSelectionModel* selection = box->view() ? box->view()->selectionModel() : nullptr;
    if (!selection)
        return;
    const QModelIndex current = box->model()->index(box->currentIndex(), box->modelColumn(), box->rootModelIndex());
    const bool open = box->view()->isVisible();
    if (!current.isValid())
        selection->clearSelection();
    else if (open && selection->currentIndex() != current)
        selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    else if (selection->selectedIndexes() != QModelIndexList { current })
        selection->select(current, QItemSelectionModel::ClearAndSelect);
    if (!open && selection->currentIndex().isValid())
        selection->clearCurrentIndex();
}

// A list that closes gives up its current item (see selectChoice), once the box has taken it: the
// box hides its list first and then chooses the list's current item.
class ClosingList : public QObject {
public:
    explicit ClosingList(QComboBox* box) : QObject(box), box_(box) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && box_->view() && watched == box_->view()->window())
            QMetaObject::invokeMethod(box_, [box = box_] { selectChoice(box); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox* box_;
};

// An entry selected in the closed list (only an assistive tool can do that, through the
// item's action) is chosen as a click on it chooses it. Looked at once the selection has
// settled: an item's action clears the selection before it selects the item.
void watchList(QComboBox* box)
{
    QItemSelectionModel* selection = box->view() ? box->view()->selectionModel() : nullptr;
    if (!selection || box->property(kWatchedSelection).value<QObject*>() == selection)
        return;
    box->setProperty(kWatchedSelection, QVariant::fromValue<QObject*>(selection));
    box->view()->window()->installEventFilter(new ClosingList(box));
    auto* settled = new QTimer(selection);
    settled->setSingleShot(true);
    settled->setInterval(0);
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, settled, [box, settled] {
        if (!box->view()->isVisible())
            settled->start();
    });
    QObject::connect(settled, &QTimer::timeout, box, [box, selection] {
        if (box->view()->selectionModel() != selection || box->view()->isVisible())
            return;
        const QModelIndexList chosen = selection->selectedIndexes();
        const QModelIndex entry = chosen.size() == 1 ? chosen.first() : QModelIndex();
        if (!entry.isValid() || entry.parent() != box->rootModelIndex() || !(entry.flags() & Qt::ItemIsEnabled)) {
            selectChoice(box);
            return;
        }
        if (entry.row() == box->currentIndex())
            return;
        const int row = entry.row();
        box->setCurrentIndex(row);
        Q_EMIT box->activated(row);
        Q_EMIT box->textActivated(box->itemText(row));
    });
}

// The current entry of the focused box, told as the item the box stands on while its list is
// closed: a closed list takes no focus (see selectChoice), and a screen reader speaks neither the
// box's new text nor its new value.
void announceChoice(QComboBox* box)
{
    if (!box->hasFocus() || box->view()->isVisible())
        return;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box->view());
    QAccessibleTableInterface* table = list ? list->tableInterface() : nullptr;
    if (table && box->currentIndex() >= 0 && box->currentIndex() < table->rowCount())
        announceActiveDescendant(box, table->cellAt(box->currentIndex(), box->modelColumn()));
}

// The box's list keeps its current entry selected, so that the entry is the selected item of
// the list even while the list is closed, and the current text goes out as a change of text.
void followChoice(QComboBox* box)
{
    watchList(box);
    if (box->property(kFollowed).toBool())
        return;
    box->setProperty(kFollowed, true);
    selectChoice(box);
    auto last = std::make_shared<QString>(box->currentText());
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box, last] {
        watchList(box);
        selectChoice(box);
        if (!QAccessible::isActive() || box->isEditable())
            return;
        const QString now = box->currentText();
        if (now == *last)
            return;
        QAccessibleTextUpdateEvent changed(box, 0, *last, now);
        *last = now;
        QAccessible::updateAccessibility(&changed);
        announceChoice(box);
    });
}

// Text without attributes is one run, from its start to its end, whatever the offset asked.
void plainTextRun(int count, int offset, int* start, int* end)
{
    if (offset < 0 || offset > count) {
        *start = *end = -1;
        return;
    }
    *start = 0;
    *end = count;
}

// Qt's own drop-down interface, except for the name, which is the field the box chooses (Qt on
// Linux reads the current entry as the name, so twenty boxes that say "Ignorieren" could not
// be told apart). The current entry is the value, the text and the selected item of the list.
class ComboBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) { followChoice(box); }

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface && !box()->isEditable())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    int childCount() const override { return box()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0) {
            followChoice(box());
            // A box refilled with its signals blocked has said nothing of its entry.
            if (!box()->view()->isVisible())
                selectChoice(box());
            return QAccessible::queryAccessibleInterface(box()->view());
        }
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->isEditable() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (box()->isEditable() && box()->lineEdit()->geometry().contains(box()->mapFromGlobal(QPoint(x, y))))
            return child(1);
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override { return box()->isEditable() ? child(1) : nullptr; }

    QString choice() const { return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return choice();
        // The given name, else the label's, else (as Qt does) the current entry.
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty())
            return choice();
        return own;
    }

    // Qt's own actions (setting the focus) follow: a screen reader moves the focus through them.
    QStringList actionNames() const override
    {
        return QStringList { showMenuAction(), pressAction() } + QAccessibleWidget::actionNames();
    }

    QString localizedActionDescription(const QString& action) const override
    {
        if (action == showMenuAction() || action == pressAction())
            return QStringLiteral("Auswahlliste öffnen");
        return QAccessibleWidget::localizedActionDescription(action);
    }

    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (box()->view()->isVisible())
            box()->hidePopup();
        else
            box()->showPopup();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The current entry as read-only text.
    QString text(int start, int end) const override
    {
        const QString s = choice();
        start = qBound(0, start, int(s.size()));
        end = end < 0 ? int(s.size()) : qBound(start, end, int(s.size()));
        return s.mid(start, end - start);
    }
    int characterCount() const override { return int(choice().size()); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int* start, int* end) const override
    {
        plainTextRun(characterCount(), offset, start, end);
        return {};
    }
};

// A line edit as Qt reads it, with one difference: its text is one run without attributes. Qt
// gives every offset a run of no characters, and a screen reader that reads a line run by run
// (Orca, to find its language) stops one character short of the end.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText)
    {
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
    bool shown() const { return edit()->echoMode() == QLineEdit::Normal; }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        QString s;
        if (t == QAccessible::Value) {
            if (shown())
                s = edit()->text();
            else if (edit()->echoMode() != QLineEdit::NoEcho)
                s = QString(edit()->text().size(), QLatin1Char('*'));
        }
        if (s.isEmpty())
            s = QAccessibleWidget::text(t);
        if (s.isEmpty() && t == QAccessible::Description)
            s = edit()->placeholderText();
        return s;
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        QString now = text;
        int pos = 0;
        if (edit()->validator() && edit()->validator()->validate(now, pos) != QValidator::Acceptable)
            return;
        edit()->setText(now);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.readOnly = edit()->isReadOnly();
        s.passwordEdit = !shown();
        s.selectableText = true;
        return s;
    }

    // QAccessibleTextInterface
    QString text(int start, int end) const override
    {
        if (start > end || !shown())
            return {};
        return edit()->text().mid(start, end - start);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index != 0 || !edit()->hasSelectedText())
            return;
        *start = edit()->selectionStart();
        *end = edit()->selectionEnd();
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            edit()->setSelection(start, end - start);
    }
    void scrollToSubstring(int start, int end) override
    {
        edit()->setCursorPosition(end);
        edit()->setCursorPosition(start);
    }
    QString attributes(int offset, int* start, int* end) const override
    {
        plainTextRun(characterCount(), offset, start, end);
        return {};
    }
    int offsetAtPoint(const QPoint& point) const override { return edit()->cursorPositionAt(edit()->mapFromGlobal(point)); }

    // Measured from the caret, the one place whose position a line edit tells.
    QRect characterRect(int offset) const override
    {
        const QString one = text(offset, offset + 1);
        if (one.isEmpty())
            return {};
        const QFontMetrics metrics(edit()->font());
        const int width = metrics.horizontalAdvance(one);
        if (width == 0)
            return {};
        const QString all = edit()->text();
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = caret.x() + metrics.horizontalAdvance(all.left(offset))
            - metrics.horizontalAdvance(all.left(edit()->cursorPosition()));
        return QRect(edit()->mapToGlobal(QPoint(x, caret.y())), QSize(width, metrics.height()));
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (!shown()) {
            *start = *end = -1;
            return {};
        }
        return QAccessibleTextInterface::textBeforeOffset(offset == -2 ? cursorPosition() : offset, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (!shown()) {
            *start = *end = -1;
            return {};
        }
        return QAccessibleTextInterface::textAfterOffset(offset == -2 ? cursorPosition() : offset, type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (!shown()) {
            *start = *end = -1;
            return {};
        }
        return QAccessibleTextInterface::textAtOffset(offset == -2 ? cursorPosition() : offset, type, start, end);
    }

    // QAccessibleEditableTextInterface
    void deleteText(int start, int end) override { edit()->setText(edit()->text().remove(start, end - start)); }
    void insertText(int offset, const QString& text) override { edit()->setText(edit()->text().insert(offset, text)); }
    void replaceText(int start, int end, const QString& text) override
    {
        edit()->setText(edit()->text().replace(start, end - start, text));
    }
};

// One page tab of a tab bar; Qt's own never says which tab is the chosen one.
class PageTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PageTabAccessible(QTabBar* bar, int index) : bar_(bar), index_(index) { }

    bool isValid() const override { return bar_ && index_ < bar_->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    void setText(QAccessible::Text, const QString&) override { }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return QString(bar_->tabText(index_)).remove(QLatin1Char('&'));
        if (t == QAccessible::Description)
            return bar_->tabToolTip(index_);
        return {};
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool current = bar_->currentIndex() == index_;
        s.selectable = true;
        s.selected = current;
        s.focusable = bar_->focusPolicy() != Qt::NoFocus;
        s.focused = current && bar_->hasFocus();
        s.disabled = !bar_->isTabEnabled(index_);
        s.invisible = !bar_->isVisible() || !bar_->isTabVisible(index_);
        return s;
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = bar_->tabRect(index_);
        return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && isValid() && bar_->isTabEnabled(index_))
            bar_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> bar_;
    int index_;
};

// A tab bar whose tabs tell which one is chosen.
class TabBarAccessible : public QAccessibleWidget {
public:
    explicit TabBarAccessible(QTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) { }

    ~TabBarAccessible() override
    {
        for (QAccessible::Id id : std::as_const(tabs_))
            QAccessible::deleteAccessibleInterface(id);
    }

    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }

    int childCount() const override { return bar()->count(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        if (!tabs_.contains(index))
            tabs_.insert(index, QAccessible::registerAccessibleInterface(new PageTabAccessible(bar(), index)));
        return QAccessible::accessibleInterface(tabs_.value(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
        for (auto it = tabs_.cbegin(); it != tabs_.cend(); ++it) {
            if (it.value() == id)
                return it.key();
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int index = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
        return index >= 0 ? child(index) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> tabs_;
};

constexpr const char* kExpanded = "velunExpanded";

// A push button that opens and closes a part: Qt's button, with the part's state.
class ExpanderButtonAccessible : public ClickingButtonAccessible {
public:
    explicit ExpanderButtonAccessible(QAbstractButton* button)
        : ClickingButtonAccessible(button, QAccessible::Button, pressAction())
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = ClickingButtonAccessible::state();
        const bool open = button()->property(kExpanded).toBool();
        s.expandable = true;
        s.expanded = open;
        s.collapsed = !open;
        return s;
    }
};

constexpr const char* kRadio = "velunRadio";

// A checkable button of a set of which at most one is chosen, and that lets go when pressed
// again (so Qt's exclusive buttons do not serve): a radio button to assistive tools, where Qt
// would read a check box.
class RadioChoiceAccessible : public ClickingButtonAccessible {
public:
    explicit RadioChoiceAccessible(QAbstractButton* button)
        : ClickingButtonAccessible(button, QAccessible::RadioButton, toggleAction())
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = ClickingButtonAccessible::state();
        s.checkable = true;
        s.checked = button()->isChecked();
        return s;
    }
};

constexpr const char* kDecoration = "velunDecoration";

// A symbol drawn for the eye alone (a star, a bullet, a check mark in front of a line): an
// image without a name and not shown to assistive tools, so no screen reader spells it out.
class DecorationAccessible : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Graphic) { }

    QString text(QAccessible::Text) const override { return {}; }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

constexpr const char* kNotification = "velunNotification";

// A part that tells of something that just happened, named by its accessible name.
class NotificationAccessible : public QAccessibleWidget {
public:
    explicit NotificationAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::Notification) { }
};

// An interface made before the widget was marked (when its text or name was set) is the
// toolkit's own, kept for the widget's life: it goes, and the next one asked for is ours.
template <class Ours>
void dropEarlierInterface(QWidget* widget)
{
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(widget);
    if (known && !dynamic_cast<Ours*>(known))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

// Names for what Qt makes without one: a popup menu is named after the button that opens it,
// the clear button of a line edit says what it clears.
class PartNames : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* menu = qobject_cast<QMenu*>(watched);
            auto* button = menu ? qobject_cast<QAbstractButton*>(menu->parentWidget()) : nullptr;
            if (button && menu->accessibleName().isEmpty()) {
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
                menu->setAccessibleName(iface ? iface->text(QAccessible::Name) : button->text());
            }
        } else if (event->type() == QEvent::Polish) {
            // The button takes its text and tooltip from its action.
            auto* button = qobject_cast<QToolButton*>(watched);
            QAction* action = button ? button->defaultAction() : nullptr;
            if (action && action->objectName() == QLatin1String("_q_qlineeditclearaction") && action->text().isEmpty()
                && qobject_cast<QLineEdit*>(button->parentWidget()))
                action->setText(QStringLiteral("Eingabe löschen"));
        }
        return QObject::eventFilter(watched, event);
    }
};

void standOnFirstEntry(QMenu* menu)
{
    if (!menu->isVisible() || menu->activeAction())
        return;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            menu->setActiveAction(action);
            return;
        }
    }
}

// A menu opened from the keyboard (or by an assistive tool) stands on its first entry, as a menu
// bar's does: a screen reader speaks the entry, where a menu without one is silent until the next
// key. Once the menu has the keyboard: the window below is told active again as the menu takes
// it, and a reader hearing that after the entry would speak the window and leave the entry.
class KeyboardMenus : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* menu = event->type() == QEvent::Show ? qobject_cast<QMenu*>(watched) : nullptr;
        if (!menu || QGuiApplication::mouseButtons() != Qt::NoButton || menu->activeAction())
            return QObject::eventFilter(watched, event);
        const auto later = [menu] { QTimer::singleShot(0, menu, [menu] { standOnFirstEntry(menu); }); };
        if (QGuiApplication::focusWindow() && QGuiApplication::focusWindow() == menu->windowHandle()) {
            later();
        } else {
            auto taken = std::make_shared<QMetaObject::Connection>();
            *taken = connect(qGuiApp, &QGuiApplication::focusWindowChanged, menu, [menu, taken, later](QWindow* now) {
                if (now != menu->windowHandle())
                    return;
                QObject::disconnect(*taken);
                later();
            });
            // Where the window system hands a menu no keyboard of its own.
            QTimer::singleShot(200, menu, [menu, taken] {
                QObject::disconnect(*taken);
                standOnFirstEntry(menu);
            });
        }
        return QObject::eventFilter(watched, event);
    }
};

// A line edit reached by Tab selects its text and moves its caret as the focus arrives, before
// Qt tells the new focus; a screen reader that meets the caret first takes the field as focused
// without speaking it, so the first Tab into a field was silent. While a reader listens, the
// field takes the focus one turn later, after the focus has been told.
class TextFocusAfterTelling : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || !QAccessible::isActive())
            return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (!edit || (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) || edit == passing_)
            return false;
        QMetaObject::invokeMethod(
            this,
            [this, edit = QPointer<QLineEdit>(edit), reason] {
                if (!edit || !edit->hasFocus())
                    return;
                passing_ = edit;
                QFocusEvent again(QEvent::FocusIn, reason);
                QCoreApplication::sendEvent(edit, &again);
                passing_ = nullptr;
            },
            Qt::QueuedConnection);
        return true;
    }

private:
    QLineEdit* passing_ = nullptr;
};

// A tab bar that takes the focus tells it as its own, and a screen reader speaks the list of tabs
// without the one that is chosen: the chosen tab is told as the focus right after, as Qt tells
// it when an arrow key chooses another (and when a click does, so not after a click).
class ChosenTabTelling : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || !QAccessible::isActive()
            || static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            return false;
        auto* bar = qobject_cast<QTabBar*>(watched);
        if (!bar)
            return false;
        QMetaObject::invokeMethod(
            bar,
            [bar] {
                if (!bar->hasFocus() || bar->currentIndex() < 0)
                    return;
                QAccessibleEvent focus(bar, QAccessible::Focus);
                focus.setChild(bar->currentIndex());
                QAccessible::updateAccessibility(&focus);
            },
            Qt::QueuedConnection);
        return false;
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (object->property(kDecoration).toBool())
        return new DecorationAccessible(static_cast<QWidget*>(object));
    if (object->property(kRadio).toBool())
        return new RadioChoiceAccessible(static_cast<QAbstractButton*>(object));
    if (object->property(kNotification).toBool())
        return new NotificationAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String("QComboBox")) {
        auto* box = qobject_cast<QComboBox*>(object);
        return box ? new ComboBoxAccessible(box) : nullptr;
    }
    if (className == QLatin1String("QLineEdit"))
        return new LineEditAccessible(static_cast<QLineEdit*>(object));
    if (className == QLatin1String("QTabBar")) {
        auto* bar = qobject_cast<QTabBar*>(object);
        return bar ? new TabBarAccessible(bar) : nullptr;
    }
    if ((className == QLatin1String("QPushButton") || className == QLatin1String("QToolButton"))
        && object->property(kExpanded).isValid())
        return new ExpanderButtonAccessible(static_cast<QAbstractButton*>(object));
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    auto* app = QCoreApplication::instance();
    if (!app || app->property("velunAccessibleInterfaces").toBool())
        return;
    app->setProperty("velunAccessibleInterfaces", true);
    // Containers in reading order, unless asked for as something else below.
    installReadingOrder();
    // Factories installed later are asked first, so this one comes before Qt's own.
    QAccessible::installFactory(factory);
    installApplicationFilterOnce<PartNames>(app, "velunPartNames");
    installApplicationFilterOnce<TextFocusAfterTelling>(app, "velunTextFocusAfterTelling");
    installApplicationFilterOnce<ChosenTabTelling>(app, "velunChosenTabTelling");
    installApplicationFilterOnce<KeyboardMenus>(app, "velunKeyboardMenus");
    guardActionsBehindDialogs();
    installAccessibleEventFlow();
}

void installAccessibleFactory(QAccessible::InterfaceFactory factory)
{
    static QList<QAccessible::InterfaceFactory> installed;
    if (installed.contains(factory))
        return;
    installed.append(factory);
    QAccessible::installFactory(factory);
}

void tellTextChanges(QAccessibleInterface* iface, std::optional<QString>& toldName,
                     std::optional<QString>& toldDescription)
{
    if (!iface || !iface->isValid())
        return;
    const std::pair<QAccessible::Text, std::optional<QString>*> texts[] = { { QAccessible::Name, &toldName },
        { QAccessible::Description, &toldDescription } };
    for (const auto& [which, told] : texts) {
        const QString now = iface->text(which);
        if (*told == now)
            continue;
        *told = now;
        if (!QAccessible::isActive())
            continue;
        QAccessibleEvent changed(iface, which == QAccessible::Name ? QAccessible::NameChanged
                                                                   : QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

void tellTextChanges(QObject* object)
{
    constexpr const char* kToldName = "velunToldName";
    constexpr const char* kToldDescription = "velunToldDescription";
    if (!object || !QAccessible::isActive())
        return;
    const auto told = [object](const char* key) {
        const QVariant v = object->property(key);
        return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    std::optional<QString> name = told(kToldName);
    std::optional<QString> description = told(kToldDescription);
    tellTextChanges(QAccessible::queryAccessibleInterface(object), name, description);
    object->setProperty(kToldName, name.value_or(QString()));
    object->setProperty(kToldDescription, description.value_or(QString()));
}

ClickingButtonAccessible::ClickingButtonAccessible(QAbstractButton* button, QAccessible::Role role, const QString& action)
    : QAccessibleWidget(button, role), action_(action)
{
}

QAbstractButton* ClickingButtonAccessible::button() const
{
    return static_cast<QAbstractButton*>(widget());
}

QString ClickingButtonAccessible::text(QAccessible::Text t) const
{
    QString s = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && s.isEmpty())
        s = QString(button()->text()).remove(QLatin1Char('&'));
    return s;
}

QStringList ClickingButtonAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (button()->isEnabled())
        names.prepend(action_);
    return names;
}

void ClickingButtonAccessible::doAction(const QString& action)
{
    if (action != action_)
        QAccessibleWidget::doAction(action);
    else if (button()->isEnabled())
        button()->click();
}

QStringList ClickingButtonAccessible::keyBindingsForAction(const QString& action) const
{
    if (action == action_)
        return { QStringLiteral("Space") };
    return QAccessibleWidget::keyBindingsForAction(action);
}

void markDecorative(QWidget* decoration)
{
    if (decoration->property(kDecoration).toBool())
        return;
    decoration->setProperty(kDecoration, true);
    dropEarlierInterface<DecorationAccessible>(decoration);
}

void exposeAsRadioButton(QAbstractButton* choice)
{
    if (choice->property(kRadio).toBool())
        return;
    choice->setProperty(kRadio, true);
    dropEarlierInterface<RadioChoiceAccessible>(choice);
}

void exposeAsNotification(QWidget* w)
{
    if (w->property(kNotification).toBool())
        return;
    w->setProperty(kNotification, true);
    dropEarlierInterface<NotificationAccessible>(w);
}

void announceShown(QWidget* w)
{
    if (!QAccessible::isActive() || !w->isVisible())
        return;
    QAccessibleEvent shown(w, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void tellMessage(QWidget* context, const QString& message)
{
    if (!context || !QAccessible::isActive())
        return;
    constexpr const char* kToldMessage = "velunToldMessage";
    QWidget* window = context->window();
    auto* note = window->findChild<QWidget*>(QLatin1String(kToldMessage), Qt::FindDirectChildrenOnly);
    if (!note) {
        note = new QWidget(window);
        note->setObjectName(QLatin1String(kToldMessage));
        note->hide();
        exposeAsNotification(note);
    }
    note->setAccessibleName(message);
    // A reader speaks a notification as it is told that it shows; it stays hidden to the eye.
    QAccessibleEvent shown(note, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void setButtonExpanded(QAbstractButton* button, bool expanded)
{
    const QVariant before = button->property(kExpanded);
    button->setProperty(kExpanded, expanded);
    if (!before.isValid() && (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
        dropEarlierInterface<ExpanderButtonAccessible>(button);
    if (before.isValid() && before.toBool() != expanded)
        announceExpanded(button, expanded);
}

} // namespace velun
