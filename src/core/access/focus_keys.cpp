/*
 * Keeps each key as a dynamic property on its widget, read upwards from the focus or downwards
 * from a root, so a key goes when its widget does.
 */
#include "core/access/focus_keys.h"

#include <QApplication>
#include <QWidget>

namespace velun {

namespace {
constexpr const char* kFocusKey = "velunFocusKey";
}

void setFocusKey(QWidget* widget, const QString& key)
{
    widget->setProperty(kFocusKey, key);
}

QString focusedKey(const QWidget* root)
{
    return focusKeyAt(QApplication::focusWidget(), root);
}

QString focusKeyAt(const QWidget* focus, const QWidget* root)
{
    for (const QWidget* w = focus; root && w; w = w->parentWidget()) {
        // The nearest key ends the walk; found on root itself it gives an empty string, as no
        // widget is its own ancestor.
        if (const QString key = w->property(kFocusKey).toString(); !key.isEmpty())
            return root->isAncestorOf(w) ? key : QString();
        if (w == root)
            break;
    }
    return {};
}

QWidget* widgetWithFocusKey(QWidget* root, const QString& key)
{
    if (!root || key.isEmpty())
        return nullptr;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Holds even while root itself is hidden; among duplicate keys the first match wins.
        if (w->property(kFocusKey).toString() == key && w->isVisibleTo(root) && w->focusPolicy() != Qt::NoFocus)
            return w;
    }
    return nullptr;
}

bool focusKey(QWidget* root, const QString& key)
{
    QWidget* w = widgetWithFocusKey(root, key);
    if (w)
        w->setFocus(Qt::OtherFocusReason);
    return w;
}

} // namespace velun
