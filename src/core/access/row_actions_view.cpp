#include "core/access/row_actions_view.h"

#include "core/theme/app_theme.h"
#include "core/access/accessible_interfaces.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <deque>

namespace velun {

// A row (action -1) or one of its buttons, as assistive tools see it.
class RowItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowItemAccessible(RowActionsView* view, int row, int action) : view_(view), row_(row), action_(action) { }

    bool isValid() const override
    {
        if (retired_)
            return true;
        if (!view_ || !view_->model() || row_ < 0 || row_ >= view_->model()->rowCount(view_->rootIndex()))
            return false;
        return action_ < 0 || action_ < view_->rowActionCount(row_);
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        if (view_)
            return view_->window()->windowHandle();
        return retiredWindow_ ? retiredWindow_->windowHandle() : nullptr;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* c = child(i);
            if (c && c->rect().contains(x, y))
                return c;
        }
        return nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        if (retired_) {
            if (QAccessibleInterface* row = retiredRow_ ? QAccessible::accessibleInterface(retiredRow_) : nullptr)
                return row;
            if (view_)
                return QAccessible::queryAccessibleInterface(view_.data());
            return retiredWindow_ ? QAccessible::queryAccessibleInterface(retiredWindow_.data()) : nullptr;
        }
        if (!view_)
            return nullptr;
        if (action_ >= 0)
            return item(view_, row_, -1);
        return QAccessible::queryAccessibleInterface(view_.data());
    }
    QAccessibleInterface* child(int index) const override
    {
        if (retired_ || !isValid() || action_ >= 0 || index < 0 || index >= view_->rowActionCount(row_))
            return nullptr;
        return item(view_, row_, index);
    }
    int childCount() const override { return !retired_ && isValid() && action_ < 0 ? view_->rowActionCount(row_) : 0; }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* c = dynamic_cast<const RowItemAccessible*>(child);
        return c && !c->retired_ && !retired_ && c->view_ == view_ && c->row_ == row_ && action_ < 0 ? c->action_ : -1;
    }

    QString text(QAccessible::Text t) const override
    {
        if (retired_)
            return t == QAccessible::Name ? toldName_.value_or(QString())
                : t == QAccessible::Description ? toldDescription_.value_or(QString())
                                                : QString();
        QString s = rowText(t);
        // What a client has read and keeps.
        if (t == QAccessible::Name)
            toldName_ = s;
        else if (t == QAccessible::Description)
            toldDescription_ = s;
        return s;
    }

    QString rowText(QAccessible::Text t) const
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Description && action_ < 0) {
            QStringList buttons;
            for (int i = 0; i < view_->rowActionCount(row_); ++i)
                buttons << view_->rowActionName(row_, i);
            if (buttons.isEmpty())
                return {};
            return QStringLiteral("Mit Tab oder Pfeil nach rechts erreichbar: ") + buttons.join(QStringLiteral(", "));
        }
        if (t != QAccessible::Name)
            return {};
        if (action_ >= 0)
            return view_->rowActionName(row_, action_);
        const QModelIndex index = view_->model()->index(row_, 0, view_->rootIndex());
        QString s = index.data(Qt::AccessibleTextRole).toString();
        if (s.isEmpty())
            s = index.data(Qt::DisplayRole).toString();
        return s.replace(QLatin1Char('\n'), QStringLiteral(", "));
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        if (retired_ || !isValid())
            return {};
        const QRect r = action_ >= 0 ? view_->rowActionRect(row_, action_)
                                     : view_->visualRect(view_->model()->index(row_, 0, view_->rootIndex()));
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    // A row that is ticked or not (Qt::CheckStateRole): whether it is ticked now.
    std::optional<bool> checked() const
    {
        if (retired_ || action_ >= 0 || !isValid())
            return std::nullopt;
        const QVariant v = view_->model()->index(row_, 0, view_->rootIndex()).data(Qt::CheckStateRole);
        if (!v.isValid())
            return std::nullopt;
        return v.value<Qt::CheckState>() == Qt::Checked;
    }

    QAccessible::Role role() const override
    {
        if (action_ >= 0)
            return QAccessible::PushButton;
        // A screen reader speaks the tick of a check box, not of a list item.
        return checked() ? QAccessible::CheckBox : QAccessible::ListItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (retired_) {
            s.invisible = true;
            s.offscreen = true;
            return s;
        }
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        if (const std::optional<bool> tick = checked()) {
            s.checkable = true;
            s.checked = *tick;
            toldChecked_ = tick;
        }
        const QRect r = action_ >= 0 ? view_->rowActionRect(row_, action_)
                                     : view_->visualRect(view_->model()->index(row_, 0, view_->rootIndex()));
        s.invisible = !view_->isVisible() || !view_->viewport()->rect().intersects(r);
        s.offscreen = s.invisible;
        s.focused = view_->hasFocus() && view_->currentIndex().row() == row_ && view_->focusedAction() == action_;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        if (retired_ || !isValid() || (action_ < 0 && !view_->isRowPressable(row_)))
            return {};
        return { checked() ? toggleAction() : pressAction() };
    }
    void doAction(const QString& name) override
    {
        if (!actionNames().contains(name))
            return;
        // From the event loop, as a press arrives: the handler may replace the rows, and with
        // them this interface.
        QMetaObject::invokeMethod(
            view_.data(), [view = view_, row = row_, action = action_] {
                if (view)
                    view->pressRow(row, action);
            },
            Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // The row `iface` stands for in `view` while it is that row's interface, else -1.
    static int rowOf(RowActionsView* view, const QAccessibleInterface* iface)
    {
        const auto* r = dynamic_cast<const RowItemAccessible*>(iface);
        if (!r || r->view_ != view || r->action_ >= 0 || r->retired_)
            return -1;
        const QAccessible::Id known = view->accessibleIds_.value(qMakePair(r->row_, -1));
        return known && QAccessible::accessibleInterface(known) == iface ? r->row_ : -1;
    }

    static QAccessibleInterface* item(RowActionsView* view, int row, int action)
    {
        const QPair<int, int> key(row, action);
        if (const QAccessible::Id id = view->accessibleIds_.value(key)) {
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(id))
                return known;
        }
        auto* made = new RowItemAccessible(view, row, action);
        view->accessibleIds_.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // Taken out of its list, as its row or the list goes. A screen reader that stands on it
    // (the keyboard's place) asks it for its parent and place once the focus has moved on; a
    // node gone from the bus by then breaks off what the reader was about to say. So it keeps
    // answering with what it told last, as a node no longer in the list, under the list or,
    // once the list is gone, under its window.
    // `readTexts`: whether the list can still be asked (not while it is being destroyed, when
    // what the rows are made of is gone); else the texts told last are kept. A button retires
    // with its row (`row`), which a reader knows as its parent.
    void retire(bool readTexts, QAccessible::Id row = 0)
    {
        if (retired_)
            return;
        retiredRow_ = row;
        if (readTexts && isValid()) {
            text(QAccessible::Name);
            text(QAccessible::Description);
        }
        // The window the keyboard is in now: a list that goes with its screen leaves no window
        // of its own behind.
        QWidget* focus = QApplication::focusWidget();
        retiredWindow_ = focus ? focus->window() : view_ ? view_->window() : nullptr;
        retired_ = true;
    }

    // Tells a client that the tick changed: one that read it before, or the keyboard's row.
    void tellCheckedChange()
    {
        const std::optional<bool> now = checked();
        if (!now || toldChecked_ == now)
            return;
        const bool read = toldChecked_.has_value();
        toldChecked_ = now;
        const bool current = view_->hasFocus() && view_->currentIndex().row() == row_;
        if (!read && !current)
            return;
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }

    // Tells a client the texts that changed since it read them.
    void tellChanges()
    {
        std::optional<QString> name = toldName_;
        std::optional<QString> description = toldDescription_;
        tellTextChanges(this, name, description);
        toldName_ = name;
        toldDescription_ = description;
    }

private:
    QPointer<RowActionsView> view_;
    int row_;
    int action_;
    mutable std::optional<QString> toldName_;
    mutable std::optional<QString> toldDescription_;
    mutable std::optional<bool> toldChecked_;
    bool retired_ = false;
    QAccessible::Id retiredRow_ = 0;
    QPointer<QWidget> retiredWindow_;
};

// The view: a list whose children are its rows.
class RowActionsAccessible : public QAccessibleWidget {
public:
    explicit RowActionsAccessible(RowActionsView* view) : QAccessibleWidget(view, QAccessible::List) { }
    RowActionsView* view() const { return static_cast<RowActionsView*>(widget()); }

    int childCount() const override
    {
        return view()->model() ? view()->model()->rowCount(view()->rootIndex()) : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return RowItemAccessible::item(view(), index, -1);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Only a row handed out for its place is that row: not a retired one, nor a button.
        const int row = RowItemAccessible::rowOf(view(), child);
        return row >= 0 && row < childCount() ? row : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint p = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(p);
        if (!index.isValid())
            return nullptr;
        QAccessibleInterface* row = RowItemAccessible::item(view(), index.row(), -1);
        if (QAccessibleInterface* button = row->childAt(x, y))
            return button;
        return row;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        if (!view()->hasFocus() || !current.isValid())
            return nullptr;
        return RowItemAccessible::item(view(), current.row(), view()->focusedAction());
    }
};

namespace {

// Retired row interfaces stay on the bus for a little while: the newest few are kept, the
// oldest go as others come.
void keepRetired(QAccessible::Id id)
{
    static std::deque<QAccessible::Id> kept;
    constexpr std::size_t kKept = 16;
    kept.push_back(id);
    while (kept.size() > kKept) {
        const QAccessible::Id oldest = kept.front();
        kept.pop_front();
        if (QAccessible::accessibleInterface(oldest))
            QAccessible::deleteAccessibleInterface(oldest);
    }
}

QAccessibleInterface* rowActionsFactory(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<RowActionsView*>(object))
        return new RowActionsAccessible(view);
    return nullptr;
}

} // namespace

RowActionsView::RowActionsView(QWidget* parent) : QListView(parent)
{
    installAccessibleFactory(rowActionsFactory);
}

RowActionsView::~RowActionsView()
{
    dying_ = true;
    forgetAccessibleRows();
}

void RowActionsView::setModel(QAbstractItemModel* model)
{
    forgetAccessibleRows();
    QListView::setModel(model);
    if (!model)
        return;
    // Rows change places or go: the interfaces handed out for them go too.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &RowActionsView::forgetAccessibleRows);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &RowActionsView::forgetAccessibleRows);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &RowActionsView::forgetAccessibleRows);
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &RowActionsView::forgetAccessibleRows);
    connect(model, &QAbstractItemModel::dataChanged, this, &RowActionsView::tellRowChanges);
}

void RowActionsView::tellRowChanges(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                    const QList<int>& roles)
{
    if (!QAccessible::isActive())
        return;
    const bool texts = roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::AccessibleTextRole);
    const bool ticks = roles.isEmpty() || roles.contains(Qt::CheckStateRole);
    // Collected first: whoever hears an event may ask for more rows.
    QList<QAccessible::Id> changed;
    for (auto it = accessibleIds_.cbegin(); it != accessibleIds_.cend(); ++it) {
        if (it.key().first >= topLeft.row() && it.key().first <= bottomRight.row())
            changed << it.value();
    }
    for (const QAccessible::Id id : changed) {
        auto* item = dynamic_cast<RowItemAccessible*>(QAccessible::accessibleInterface(id));
        if (item && ticks)
            item->tellCheckedChange();
        if (item && texts)
            item->tellChanges();
    }
}

void RowActionsView::forgetAccessibleRows()
{
    const auto ids = std::exchange(accessibleIds_, {});
    // The keyboard's place (a row, or a button with its row) stays for a screen reader that
    // stands on it; the rest goes.
    const QAccessible::Id row = ids.value(qMakePair(keyboardPlace_.first, -1));
    const QAccessible::Id button = keyboardPlace_.second >= 0 ? ids.value(keyboardPlace_) : 0;
    const auto retire = [this](QAccessible::Id id, QAccessible::Id parent) {
        if (auto* item = static_cast<RowItemAccessible*>(QAccessible::accessibleInterface(id))) {
            item->retire(!dying_, parent);
            keepRetired(id);
        }
    };
    if (row)
        retire(row, 0);
    if (button)
        retire(button, row);
    for (const QAccessible::Id id : ids) {
        if (id != row && id != button && QAccessible::accessibleInterface(id))
            QAccessible::deleteAccessibleInterface(id);
    }
    focusedAction_ = -1;
    keyboardPlace_ = qMakePair(-1, -1);
}

void RowActionsView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    focusedAction_ = -1;
    keyboardPlace_ = qMakePair(current.isValid() ? current.row() : -1, -1);
    QListView::currentChanged(current, previous);
}

void RowActionsView::paintCard(QPainter* p, const QStyleOptionViewItem& option, const QRect& card)
{
    const ThemeData& theme = AppTheme::current();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), theme.cardRadius, theme.cardRadius);
    QColor background = theme.surfaceContainer.isValid() ? theme.surfaceContainer : option.palette.base().color();
    if (option.state & QStyle::State_MouseOver)
        background = background.darker(104);
    p->fillPath(shape, background);
    p->setPen(QPen(theme.outlineVariant.isValid() ? theme.outlineVariant : option.palette.mid().color(), 1));
    p->drawPath(shape);
}

void RowActionsView::paintFocus(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index,
                                const QRect& card, qreal radius)
{
    const auto* view = qobject_cast<const RowActionsView*>(option.widget);
    if (!view || !view->hasFocus() || view->currentIndex().row() != index.row())
        return;
    const int action = view->focusedAction();
    const QRect r = action >= 0 ? view->rowActionRect(index.row(), action) : card;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), action >= 0 ? 8 : radius, action >= 0 ? 8 : radius);
    p->restore();
}

bool RowActionsView::focusNextPrevChild(bool next)
{
    const QModelIndex current = currentIndex();
    if (hasFocus() && current.isValid()) {
        const int target = focusedAction_ + (next ? 1 : -1);
        if (target >= -1 && target < rowActionCount(current.row())) {
            pickAction(target);
            return true;
        }
    }
    return QListView::focusNextPrevChild(next);
}

void RowActionsView::focusInEvent(QFocusEvent* event)
{
    QListView::focusInEvent(event);
    // Coming in with Tab is coming to the row, with Shift+Tab to its last button.
    const QModelIndex current = currentIndex();
    if (current.isValid() && event->reason() == Qt::TabFocusReason)
        pickAction(-1);
    else if (current.isValid() && event->reason() == Qt::BacktabFocusReason)
        pickAction(rowActionCount(current.row()) - 1);
}

void RowActionsView::pickAction(int action)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    focusedAction_ = action;
    keyboardPlace_ = qMakePair(current.row(), action);
    viewport()->update(visualRect(current));
    if (QAccessible::isActive()) {
        // Told as the row's button itself, so a screen reader reads what it now presses.
        QAccessibleEvent focus(RowItemAccessible::item(this, current.row(), action), QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void RowActionsView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && event->modifiers() == Qt::NoModifier) {
        const int row = current.row();
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int next = focusedAction_ + (event->key() == Qt::Key_Right ? 1 : -1);
            if (next >= -1 && next < rowActionCount(row))
                pickAction(next);
            event->accept();
            return;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (focusedAction_ >= 0 || isRowPressable(row))
                pressRow(row, focusedAction_);
            else if (rowActionCount(row) > 0)
                pickAction(0);
            event->accept();
            return;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

} // namespace velun
