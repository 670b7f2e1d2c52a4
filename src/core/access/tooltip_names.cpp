/*
 * An application-wide event filter copies a button's tooltip into its accessible name when the
 * tooltip changes. The last tooltip is kept as a property on the button, which tells a copied name
 * from one set elsewhere.
 */
#include "core/access/tooltip_names.h"

#include "core/widgets/application_filter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace velun {

namespace {

constexpr const char* kLastTip = "velunLastTooltip";

bool hasLetter(const QString& text)
{
    // Digits count too: a button reading "7" is left out, one reading "×" or nothing qualifies.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

class TooltipNames : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTipChange) {
            if (auto* button = qobject_cast<QAbstractButton*>(watched); button && !hasLetter(button->text())) {
                // A name that was the old tooltip follows the new one.
                const QString current = button->accessibleName();
                // After "Mute" was copied, a change to "Unmute" renames the button; a name "Sound"
                // matches neither test and stays.
                if (current.isEmpty() || current == button->property(kLastTip).toString())
                    button->setAccessibleName(button->toolTip());
                button->setProperty(kLastTip, button->toolTip());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void installTooltipNames(QCoreApplication* app)
{
    installApplicationFilterOnce<TooltipNames>(app, "velunTooltipNames");
}

} // namespace velun
