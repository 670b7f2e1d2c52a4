#include "accessibility_probe.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QWidget>

// The few entries of Qt's platform layer (exported, without public headers in Debian's
// packages) that switch accessibility on for the offscreen platform.
class QPlatformAccessibility {
public:
    void setActive(bool active);
};
class QPlatformIntegration {
public:
    QPlatformAccessibility* accessibility() const;
};
class QGuiApplicationPrivate {
public:
    static QPlatformIntegration* platform_integration;
};

namespace velun::test {

namespace {

int eventsSeen = 0;
// Ids the bridge has handed out and not yet heard of as destroyed, read again later.
QList<QAccessible::Id> pending;
bool revisitQueued = false;

void read(QAccessibleInterface* iface, int depth)
{
    if (!iface || !iface->isValid())
        return;
    (void)iface->role();
    (void)iface->text(QAccessible::Name);
    (void)iface->text(QAccessible::Description);
    (void)iface->state();
    (void)iface->rect();
    if (auto* actions = iface->actionInterface())
        (void)actions->actionNames();
    if (depth <= 0)
        return;
    if (QAccessibleInterface* parent = iface->parent()) {
        (void)parent->role();
        (void)parent->text(QAccessible::Name);
        // A bridge refreshes the parent's children when one of them changes.
        const int n = parent->childCount();
        for (int i = 0; i < n && i < 64; ++i)
            read(parent->child(i), 0);
    }
}

void revisit()
{
    revisitQueued = false;
    const QList<QAccessible::Id> ids = std::exchange(pending, {});
    for (QAccessible::Id id : ids)
        read(QAccessible::accessibleInterface(id), 1);
}

// The listener's cache: the texts last read or told of each node.
struct Held {
    QString name;
    QString description;
};
QHash<QAccessible::Id, Held> held;
QList<Heard> heard;

bool isHiddenItem(QAccessibleInterface* iface)
{
    if (iface->role() != QAccessible::ListItem && iface->role() != QAccessible::Cell)
        return false;
    QAccessibleInterface* list = iface->parent();
    auto* view = list ? qobject_cast<QWidget*>(list->object()) : nullptr;
    return view && !view->isVisible();
}

// What the listener has yet to take in: the events, in order, by the node they came from.
struct Pending {
    QAccessible::Event type;
    QAccessible::Id id;
    std::optional<bool> checked;
};
QList<Pending> pendingHeard;
bool listening = false;

// The listener takes in the events that came, reading each node as it is then, as a screen
// reader reads it after the program has sent its events.
void catchUp()
{
    const auto events = std::exchange(pendingHeard, {});
    for (const auto& [type, id, checked] : events) {
        QAccessibleInterface* iface = QAccessible::accessibleInterface(id);
        if (!iface || !iface->isValid())
            continue;
        auto it = held.find(id);
        if (it == held.end())
            it = held.insert(id, { iface->text(QAccessible::Name), iface->text(QAccessible::Description) });
        if (type == QAccessible::NameChanged)
            it->name = iface->text(QAccessible::Name);
        if (type == QAccessible::DescriptionChanged)
            it->description = iface->text(QAccessible::Description);
        heard.append({ type, iface->role(), it->name, it->description, isHiddenItem(iface), checked });
    }
}

void hear(QAccessibleEvent* event)
{
    const bool checkedChange = event->type() == QAccessible::StateChanged
        && static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked;
    switch (event->type()) {
    case QAccessible::ObjectShow:
    case QAccessible::Focus:
    case QAccessible::NameChanged:
    case QAccessible::DescriptionChanged:
        break;
    default:
        if (!checkedChange)
            return;
    }
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!iface)
        return;
    pendingHeard.append({ event->type(), QAccessible::uniqueId(iface),
        checkedChange ? std::optional<bool>(iface->state().checked) : std::nullopt });
    if (pendingHeard.size() == 1 && QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), catchUp);
}

void bridge(QAccessibleEvent* event)
{
    ++eventsSeen;
    if (event->type() == QAccessible::ObjectDestroyed) {
        pending.removeAll(event->uniqueId());
        held.remove(event->uniqueId());
        return;
    }
    if (listening) {
        hear(event);
        return;
    }
    QAccessibleInterface* iface = event->accessibleInterface();
    if (!iface || !iface->isValid())
        return;
    read(iface, 1);
    const QAccessible::Id id = QAccessible::uniqueId(iface);
    if (!pending.contains(id))
        pending.append(id);
    if (!revisitQueued && QCoreApplication::instance()) {
        revisitQueued = true;
        QTimer::singleShot(0, QCoreApplication::instance(), revisit);
    }
}

bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

bool isPressable(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::Link:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface* iface)
{
    QObject* o = iface->object();
    QString s = o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("?");
    if (o && !o->objectName().isEmpty())
        s += QLatin1Char('#') + o->objectName();
    for (QObject* p = o ? o->parent() : nullptr; p; p = p->parent()) {
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
            s += QStringLiteral(" in ") + QString::fromLatin1(p->metaObject()->className()) + QLatin1Char('#')
                + p->objectName();
            break;
        }
    }
    const QString text = iface->text(QAccessible::Value);
    if (!text.isEmpty())
        s += QStringLiteral(" value \"") + text.left(40) + QLatin1Char('"');
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->toolTip().isEmpty())
        s += QStringLiteral(" tooltip \"") + w->toolTip().left(40) + QLatin1Char('"');
    return s;
}

// The day a button shows, in its text or in the labels drawn on it ("dd.MM.yyyy"), or empty.
QString shownDate(QAbstractButton* button)
{
    static const QRegularExpression day(QStringLiteral("\\b\\d\\d\\.\\d\\d\\.\\d{4}\\b"));
    QStringList texts { button->text() };
    for (QLabel* label : button->findChildren<QLabel*>())
        if (label->isVisibleTo(button))
            texts << label->text();
    for (const QString& text : texts) {
        const QRegularExpressionMatch m = day.match(text);
        if (m.hasMatch())
            return m.captured();
    }
    return {};
}

// A box, pane or frame: nothing a user acts on, so a Tab stop there is a stop without a name.
bool isFrame(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Border:
    case QAccessible::Whitespace:
    case QAccessible::Section:
        return true;
    default:
        return false;
    }
}

// What a screen reader can read of a drop-down's current entry: its text, and the selected
// items of its list.
QString readableChoice(QAccessibleInterface* box)
{
    QAccessibleTextInterface* text = box->textInterface();
    QString told = text ? QStringLiteral("text \"") + text->text(0, text->characterCount()) + QLatin1Char('"')
                        : QStringLiteral("no text");
    QAccessibleInterface* list = box->childCount() > 0 ? box->child(0) : nullptr;
    const int n = list ? std::min(list->childCount(), 400) : 0;
    QStringList selected;
    for (int i = 0; i < n; ++i) {
        QAccessibleInterface* item = list->child(i);
        if (item && item->isValid() && item->state().selected)
            selected << item->text(QAccessible::Name);
    }
    return told + QStringLiteral(", selected \"") + selected.join(QStringLiteral("\", \"")) + QLatin1Char('"');
}

// Every row (item, cell) of a view is read by its name; headers are left to the view.
void walkRows(QAccessibleInterface* view, QStringList& problems)
{
    const int n = std::min(view->childCount(), 400);
    for (int i = 0; i < n; ++i) {
        QAccessibleInterface* row = view->child(i);
        if (!row || !row->isValid())
            continue;
        const QAccessible::Role role = row->role();
        if (role != QAccessible::ListItem && role != QAccessible::Cell && role != QAccessible::TreeItem
            && role != QAccessible::Row)
            continue;
        if (row->state().invisible)
            continue;
        if (row->text(QAccessible::Name).trimmed().isEmpty()) {
            problems << QStringLiteral("row without name: ") + describe(view) + QStringLiteral(" row ")
                    + QString::number(i);
            return;
        }
    }
}

void walk(QAccessibleInterface* iface, QStringList& problems, QSet<QObject*>& visited)
{
    if (!iface || !iface->isValid())
        return;
    QObject* object = iface->object();
    if (object) {
        if (visited.contains(object))
            return;
        visited.insert(object);
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && !widget->isVisible())
        return;
    const QAccessible::State state = iface->state();
    if (state.invisible)
        return;
    const QAccessible::Role role = iface->role();
    const bool enabled = !state.disabled;
    const QString name = iface->text(QAccessible::Name).trimmed();
    const QStringList actions = iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList();
    if (enabled && state.focusable && isControl(role) && name.isEmpty())
        problems << QStringLiteral("no name: ") + describe(iface);
    // A screen reader speaks the label that names a control before the control's own name: a name
    // that begins with that label says it twice ("Von Von: 01.12.2026").
    if (isControl(role) && !name.isEmpty()) {
        for (const auto& [other, relation] : iface->relations(QAccessible::Labelled)) {
            const QString said = other && other->isValid() ? other->text(QAccessible::Name).trimmed() : QString();
            if (!said.isEmpty() && said != name && name.startsWith(said))
                problems << QStringLiteral("label said twice: ") + describe(iface) + QStringLiteral(" name \"") + name
                        + QLatin1Char('"');
        }
    }
    // A label that names a control hands its taps to it; the control is what is checked.
    const auto* label = qobject_cast<QLabel*>(widget);
    const bool pointing = widget && widget->testAttribute(Qt::WA_SetCursor)
        && widget->cursor().shape() == Qt::PointingHandCursor && !(label && label->buddy());
    if (enabled && (isPressable(role) || pointing)) {
        const bool acts = std::any_of(actions.cbegin(), actions.cend(), [](const QString& a) {
            return a == QAccessibleActionInterface::pressAction() || a == QAccessibleActionInterface::toggleAction()
                || a == QAccessibleActionInterface::showMenuAction();
        });
        if (!acts)
            problems << QStringLiteral("no action: ") + describe(iface);
        if (pointing && !state.focusable)
            problems << QStringLiteral("clickable without focus: ") + describe(iface);
        if (pointing && name.isEmpty() && !problems.contains(QStringLiteral("no name: ") + describe(iface)))
            problems << QStringLiteral("no name: ") + describe(iface);
    }
    // A glyph (☑, ▾, ✎, a star before a line) is read out as its Unicode name or not at all;
    // state belongs in states, and a symbol for the eye alone is hidden.
    if ((isControl(role) || role == QAccessible::StaticText) && std::any_of(name.cbegin(), name.cend(), [](QChar c) {
            return c.unicode() > 0xFF && (c.category() == QChar::Symbol_Other || c.category() == QChar::Symbol_Math);
        }))
        problems << QStringLiteral("glyph in name: ") + describe(iface) + QStringLiteral(" name \"") + name + QLatin1Char('"');
    // On a screen (not in a question that says what it is about), a button says what it deletes
    // or changes.
    if (isPressable(role) && (name == QStringLiteral("Löschen") || name == QStringLiteral("Ändern")) && widget
        && !qobject_cast<QDialog*>(widget->window()))
        problems << QStringLiteral("says not what: ") + describe(iface) + QStringLiteral(" name \"") + name + QLatin1Char('"');
    // Not focusable, but pressed by a screen reader all the same (the icons of line edits, the
    // month arrows of a calendar).
    if (enabled && !state.focusable && isPressable(role) && name.isEmpty())
        problems << QStringLiteral("no name: ") + describe(iface);
    // On Linux a drop-down's name falls back to its current entry, which tells nothing of what
    // it chooses.
    if (enabled && role == QAccessible::ComboBox && !name.isEmpty() && name == iface->text(QAccessible::Value).trimmed())
        problems << QStringLiteral("named by its value: ") + describe(iface);
    if (enabled && role == QAccessible::ComboBox) {
        auto* box = qobject_cast<QComboBox*>(widget);
        const QString entry = box ? box->currentText() : QString();
        const QString readable = QStringLiteral("text \"%1\", selected \"%1\"").arg(entry);
        if (box && !entry.isEmpty() && readableChoice(iface) != readable)
            problems << QStringLiteral("drop-down without readable choice: ") + describe(iface)
                    + QStringLiteral(" name \"") + name + QStringLiteral("\" tells ") + readableChoice(iface);
    }
    if (enabled && state.focusable && isFrame(role) && name.isEmpty() && widget && !widget->isWindow()
        && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy())
        problems << QStringLiteral("unnamed focusable frame: ") + describe(iface);
    if ((role == QAccessible::Dialog || role == QAccessible::Window || (widget && widget->isWindow())) && name.isEmpty())
        problems << QStringLiteral("window without name: ") + describe(iface);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // One of a set of which only one is chosen is a radio button, not a box of its own.
        const bool exclusive = button->autoExclusive() || (button->group() && button->group()->exclusive());
        if (button->isCheckable() && exclusive && role == QAccessible::CheckBox)
            problems << QStringLiteral("exclusive choice read as a check box: ") + describe(iface);
        const QString day = shownDate(button);
        const QString told = name + QLatin1Char(' ') + iface->text(QAccessible::Value) + QLatin1Char(' ')
            + iface->text(QAccessible::Description);
        static const QRegularExpression letter(QStringLiteral("[A-Za-zÄÖÜäöüß]"));
        if (!day.isEmpty() && (!told.contains(day) || !QString(told).remove(day).contains(letter)))
            problems << QStringLiteral("date button not telling its label and date: ") + describe(iface)
                    + QStringLiteral(" name \"") + name + QLatin1Char('"');
    }
    if (qobject_cast<QAbstractItemView*>(widget)) {
        if (widget->isEnabled())
            walkRows(iface, problems);
        return;
    }
    const int n = iface->childCount();
    for (int i = 0; i < n; ++i)
        walk(iface->child(i), problems, visited);
}

} // namespace

namespace {

QPlatformAccessibility* platformAccessibility()
{
    return QGuiApplicationPrivate::platform_integration ? QGuiApplicationPrivate::platform_integration->accessibility()
                                                        : nullptr;
}

} // namespace

void activateAccessibility()
{
    QAccessible::installUpdateHandler(bridge);
    // QAccessible::isActive() asks the platform's accessibility, which only the platform (for a
    // screen reader) switches on; QAccessible::setActive() merely tells observers, and without
    // the platform's switch no event reaches the bridge. Qt's own tests switch it on this way.
    if (QPlatformAccessibility* platform = platformAccessibility())
        platform->setActive(true);
    else
        QAccessible::setActive(true);
}

ScreenReader::ScreenReader()
{
    listening = true;
}

ScreenReader::~ScreenReader()
{
    listening = false;
    pendingHeard.clear();
    held.clear();
    heard.clear();
}

int ScreenReader::mark()
{
    catchUp();
    return int(heard.size());
}

QList<Heard> ScreenReader::heardSince(int mark)
{
    catchUp();
    return heard.mid(mark);
}

int accessibilityEventsSeen()
{
    return eventsSeen;
}


QStringList accessibilityProblems(QWidget* root)
{
    QStringList problems;
    QSet<QObject*> visited;
    walk(QAccessible::queryAccessibleInterface(root), problems, visited);
    problems.removeDuplicates();
    return problems;
}

QStringList tabOrderBreaks(QWidget* root)
{
    QList<QWidget*> stops;
    QWidget* w = root;
    for (int i = 0; i < 2000; ++i) {
        w = w->nextInFocusChain();
        if (w == root)
            break;
        if (root->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            stops << w;
    }
    QStringList breaks;
    for (int i = 1; i < stops.size(); ++i) {
        const QRect a(stops[i - 1]->mapToGlobal(QPoint()), stops[i - 1]->size());
        const QRect b(stops[i]->mapToGlobal(QPoint()), stops[i]->size());
        const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
        if ((sameRow && b.left() < a.left()) || (!sameRow && b.bottom() <= a.top()))
            breaks << accessibleNameOf(stops[i - 1]) + QStringLiteral(" → ") + accessibleNameOf(stops[i]);
    }
    return breaks;
}

namespace {

// A node by its name, else by what it is.
QString nameOrKind(QAccessibleInterface* node)
{
    const QString name = node->text(QAccessible::Name).left(40);
    return name.isEmpty() ? describe(node) : name;
}

void walkReadingOrder(QAccessibleInterface* node, QStringList& breaks, int depth)
{
    if (!node || !node->isValid() || depth > 60)
        return;
    QList<QAccessibleInterface*> shown;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child || !child->isValid() || child->state().invisible || child->rect().isEmpty())
            continue;
        shown << child;
    }
    for (int i = 1; i < shown.size(); ++i) {
        const QRect a = shown[i - 1]->rect();
        const QRect b = shown[i]->rect();
        const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
        const bool sameColumn = b.left() < a.right() && a.left() < b.right();
        if ((sameRow && b.right() < a.left()) || (sameColumn && b.bottom() <= a.top()))
            breaks << nameOrKind(node) + QStringLiteral(": ") + nameOrKind(shown[i - 1]) + QStringLiteral(" → ")
                    + nameOrKind(shown[i]);
    }
    for (QAccessibleInterface* child : shown)
        walkReadingOrder(child, breaks, depth + 1);
}

} // namespace

QStringList readingOrderBreaks(QWidget* root)
{
    QStringList breaks;
    walkReadingOrder(QAccessible::queryAccessibleInterface(root), breaks, 0);
    return breaks;
}

QAccessibleInterface* accessible(QWidget* w)
{
    return QAccessible::queryAccessibleInterface(w);
}

QString accessibleNameOf(QWidget* w)
{
    QAccessibleInterface* iface = accessible(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

bool doAccessibleAction(QWidget* w, const QString& action)
{
    QAccessibleInterface* iface = accessible(w);
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(action))
        return false;
    actions->doAction(action);
    return true;
}

} // namespace velun::test
