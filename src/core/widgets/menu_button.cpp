/*
 * Describes the menu button to assistive tools and lets them open its menu. The constructor
 * registers a factory that wraps each MenuButton in its own accessible object. That object's
 * actions end in openMenuLater(), which leaves the opening to the event loop.
 */
#include "core/widgets/menu_button.h"

#include "core/access/accessible_interfaces.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>
#include <QPointer>

namespace velun {

namespace {

class MenuButtonAccessible : public QAccessibleWidget {
public:
    explicit MenuButtonAccessible(MenuButton* button) : QAccessibleWidget(button, QAccessible::ButtonMenu) { }

    MenuButton* button() const { return static_cast<MenuButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        // A button with only an icon has no text, so its tooltip serves as the name.
        if (t == QAccessible::Name && s.isEmpty())
            s = button()->text().isEmpty() ? button()->toolTip() : button()->text();
        return s;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        s.pressed = button()->isDown();
        return s;
    }

    QStringList actionNames() const override
    {
        // Without a menu, or while disabled, there is nothing to open, so no action is offered.
        if (!button()->isEnabled() || !button()->menu())
            return {};
        return { pressAction(), showMenuAction() };
    }

    void doAction(const QString& action) override
    {
        if (button()->isEnabled() && (action == pressAction() || action == showMenuAction()))
            button()->openMenuLater();
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction() || action == showMenuAction())
            return { QStringLiteral("Space") };
        return {};
    }
};

QAccessibleInterface* menuButtonFactory(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<MenuButton*>(object))
        return new MenuButtonAccessible(button);
    // Null tells Qt that this factory does not handle the object.
    return nullptr;
}

} // namespace

MenuButton::MenuButton(QWidget* parent) : QToolButton(parent)
{
    installAccessibleFactory(menuButtonFactory);
    setPopupMode(QToolButton::InstantPopup);
}

void MenuButton::openMenuLater()
{
    // showMenu() returns only once the menu has closed, so a direct call would hold up the tool
    // that asked. The conditions are tested when the queued call runs, as the button may have been
    // disabled or the menu opened by then.
    QMetaObject::invokeMethod(
        this, [self = QPointer<MenuButton>(this)] {
            if (self && self->isEnabled() && self->menu() && !self->menu()->isVisible())
                self->showMenu();
        },
        Qt::QueuedConnection);
}

} // namespace velun
