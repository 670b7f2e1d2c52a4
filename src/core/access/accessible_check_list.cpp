/*
 * Presents chosen QListWidgets to assistive tools as lists of check boxes. exposeAsCheckList()
 * gives the list a CheckListRows object, which enters itself in a shared table; the factory makes
 * its own interface just for lists found there. That interface takes its children from
 * CheckListRows, which makes them on demand, drops them before rows change places and reports a
 * changed tick. Rows are known by number alone, so dropping them in time is what keeps an
 * interface from standing for the wrong entry.
 */
#include "core/access/accessible_check_list.h"

#include "core/access/accessible_interfaces.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QListWidget>
#include <QPointer>

namespace velun {

namespace {

class CheckListRows;

// Shared by the factory and CheckListRows, whose constructor adds the entry and whose destructor
// removes it. The list pointers serve as keys and are not followed through this table.
QHash<const QListWidget*, CheckListRows*>& checkLists()
{
    static QHash<const QListWidget*, CheckListRows*> lists;
    return lists;
}

// A row of a check list, as assistive tools see it.
class CheckRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CheckRowAccessible(QListWidget* list, int row) : list_(list), row_(row) { }

    // Looked up on each call, so no item pointer is kept that could dangle. Null when the list or
    // the row is gone, which is also what isValid() goes by.
    QListWidgetItem* item() const { return list_ ? list_->item(row_) : nullptr; }
    int row() const { return row_; }
    const QListWidget* list() const { return list_; }

    bool isValid() const override { return item() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        QListWidgetItem* i = item();
        if (!i || t != QAccessible::Name)
            return {};
        const QString spoken = i->data(Qt::AccessibleTextRole).toString();
        return spoken.isEmpty() ? i->text() : spoken;
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        QListWidgetItem* i = item();
        if (!i)
            return {};
        const QRect r = list_->visualItemRect(i);
        return QRect(list_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        QListWidgetItem* i = item();
        if (!i) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        s.checkable = true;
        // A partly checked item counts as not checked, and doAction() turns it to checked.
        s.checked = i->checkState() == Qt::Checked;
        s.disabled = !(i->flags() & Qt::ItemIsEnabled) || !list_->isEnabled();
        s.invisible = !list_->isVisible() || !list_->viewport()->rect().intersects(list_->visualItemRect(i));
        s.offscreen = s.invisible;
        s.focused = list_->hasFocus() && list_->currentRow() == row_;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        QListWidgetItem* i = item();
        return i && (i->flags() & Qt::ItemIsEnabled) ? QStringList { toggleAction() } : QStringList {};
    }
    void doAction(const QString& name) override
    {
        if (name != toggleAction() || actionNames().isEmpty())
            return;
        // From the event loop, as a click arrives: the list may rebuild its rows on the tick.
        QMetaObject::invokeMethod(
            list_.data(), [list = list_, row = row_] {
                // The lambda carries the list and row instead of this object, which forget() may
                // delete before the call runs. The item is looked up again, and nothing happens if
                // the list or the row no longer exists.
                if (QListWidgetItem* i = list ? list->item(row) : nullptr)
                    i->setCheckState(i->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return { QStringLiteral("Space") }; }

private:
    QPointer<QListWidget> list_;
    int row_;
};

// The interfaces handed out for the rows of one list, by row; they go when the rows change
// places or go, and with the list.
class CheckListRows : public QObject {
public:
    explicit CheckListRows(QListWidget* list) : QObject(list), list_(list)
    {
        checkLists().insert(list, this);
        QAbstractItemModel* model = list->model();
        // These four signals come before the change, while the row numbers still fit. A change of
        // data leaves the rows in place, so it keeps the interfaces and is only checked for ticks.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &CheckListRows::forget);
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &CheckListRows::forget);
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &CheckListRows::forget);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CheckListRows::forget);
        connect(model, &QAbstractItemModel::dataChanged, this, &CheckListRows::tellTicks);
    }
    ~CheckListRows() override
    {
        // This object is the list's child and is usually destroyed from within the list's own
        // destruction, when the QListWidget part is already gone; so list_ may serve as a key here
        // but must not be called.
        checkLists().remove(list_);
        forget();
    }

    QAccessibleInterface* row(int row)
    {
        // An id of 0 means the row has not been asked for. The row number is not checked here:
        // callers pass one that exists.
        if (const QAccessible::Id id = ids_.value(row)) {
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(id))
                return known;
        }
        auto* made = new CheckRowAccessible(list_, row);
        ids_.insert(row, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    void forget()
    {
        // An id may outlive its interface, so each is looked up before it is deleted.
        for (const QAccessible::Id id : std::as_const(ids_)) {
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
        }
        ids_.clear();
    }

private:
    // Only the row the keyboard stands on: a screen reader speaks no other's tick, and a list
    // ticked or cleared as a whole would flood it.
    void tellTicks(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
    {
        // An empty list of roles means that any of them may have changed, so it counts as a
        // possible tick.
        if (!QAccessible::isActive() || !(roles.isEmpty() || roles.contains(Qt::CheckStateRole)))
            return;
        // If rows 0 to 4 change while row 2 is current, one event goes out, for row 2. Without a
        // current row the value is -1, which lies before topLeft.row() and ends here.
        const int current = list_->currentRow();
        if (!list_->hasFocus() || current < topLeft.row() || current > bottomRight.row())
            return;
        QAccessible::State changed;
        // The event carries which states changed, not their new values: the flag is set for
        // unticking as well, and the reader gets the value from the row's state().
        changed.checked = true;
        QAccessibleStateChangeEvent event(row(current), changed);
        QAccessible::updateAccessibility(&event);
    }

    QListWidget* list_;
    QHash<int, QAccessible::Id> ids_;
};

// The list: its children are its rows.
class CheckListAccessible : public QAccessibleWidget {
public:
    CheckListAccessible(QListWidget* list, CheckListRows* rows)
        : QAccessibleWidget(list, QAccessible::List), rows_(rows)
    {
    }
    QListWidget* list() const { return static_cast<QListWidget*>(widget()); }

    int childCount() const override { return rows_ ? list()->count() : 0; }
    QAccessibleInterface* child(int index) const override
    {
        // childCount() is 0 without rows_, so an index that passes the range check also proves
        // that rows_ can be used.
        return index >= 0 && index < childCount() ? rows_->row(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A row of another list, or one past the end, gives -1 rather than a number that fits some
        // other entry here.
        const auto* row = dynamic_cast<const CheckRowAccessible*>(child);
        return row && row->list() == list() && row->row() < childCount() ? row->row() : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const int current = list()->currentRow();
        return list()->hasFocus() && current >= 0 ? child(current) : nullptr;
    }

private:
    // Can turn null before this interface goes; the list then reports no children.
    QPointer<CheckListRows> rows_;
};

QAccessibleInterface* checkListFactory(const QString&, QObject* object)
{
    auto* list = qobject_cast<QListWidget*>(object);
    // Other list widgets get null and keep the interface Qt makes for them.
    if (CheckListRows* rows = list ? checkLists().value(list) : nullptr)
        return new CheckListAccessible(list, rows);
    return nullptr;
}

} // namespace

void exposeAsCheckList(QListWidget* list)
{
    installAccessibleFactory(checkListFactory);
    // A second call ends here, so the list keeps one CheckListRows and the interfaces already
    // handed out.
    if (checkLists().contains(list))
        return;
    // Owned by the list through its parent, and entered in checkLists() by its constructor. That
    // must happen before the old interface is dropped, or the factory would not recognise the list
    // at the next request.
    new CheckListRows(list);
    // An interface Qt made for the list before (a change event makes one, whether a reader
    // listens or not) is its own: the next one asked for is ours.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(list)));
}

} // namespace velun
