#include "core/theme/widget_guard.h"

#include "core/theme/app_theme.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QTextDocument>
#include <QToolTip>

#include <cmath>

namespace velun {

namespace {

// Ends the rule this guard adds, so a button it has already mended is left alone.
const QLatin1StringView kReadableMark("/* readable */");

bool takesWheelForValue(const QObject* o)
{
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o);
}

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

void WidgetGuard::install()
{
    static WidgetGuard* guard = nullptr;
    if (guard || !qApp)
        return;
    guard = new WidgetGuard(qApp);
    qApp->installEventFilter(guard);
}

QString WidgetGuard::plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

double WidgetGuard::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool WidgetGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Polish:
        if (takesWheelForValue(watched)) {
            static_cast<QWidget*>(watched)->setFocusPolicy(Qt::StrongFocus);
        } else if (auto* label = qobject_cast<QLabel*>(watched)) {
            // The toolkit's own tooltip label draws what plainToolTip() made of the text.
            if (label->textFormat() == Qt::AutoText && label->windowType() != Qt::ToolTip)
                label->setTextFormat(Qt::PlainText);
        }
        break;
    case QEvent::Wheel:
        if (takesWheelForValue(watched)) {
            auto* w = static_cast<QWidget*>(watched);
            // A closed drop-down never steps: the pointer resting on it while the page is
            // scrolled must not change a choice the user never opened. Its opened list is a
            // view of its own and scrolls as any list.
            if (qobject_cast<QComboBox*>(w) || !w->hasFocus()) {
                // Ignored, the wheel goes on to the page, which scrolls.
                event->ignore();
                return true;
            }
        }
        break;
    case QEvent::ToolTip:
        if (watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            const QString tip = w->toolTip();
            if (!tip.isEmpty() && Qt::mightBeRichText(tip)) {
                const auto* help = static_cast<QHelpEvent*>(event);
                QToolTip::showText(help->globalPos(), plainToolTip(tip), w, QRect(), w->toolTipDuration());
                return true;
            }
        }
        break;
    case QEvent::Show:
    case QEvent::StyleChange:
        if (auto* button = qobject_cast<QAbstractButton*>(watched); button && !button->styleSheet().isEmpty())
            keepTextReadable(button);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WidgetGuard::keepTextReadable(QAbstractButton* button)
{
    if (button->text().isEmpty() || button->styleSheet().contains(kReadableMark))
        return;
    // The style sheets have been applied to the palette by now: Button is the background drawn,
    // ButtonText the text colour that reached this button.
    const QPalette& p = button->palette();
    const QBrush background = p.brush(QPalette::Active, QPalette::Button);
    if (background.style() != Qt::SolidPattern || background.color().alpha() == 0)
        return; // the text stands on what lies behind the button
    QColor bg = background.color();
    if (bg.alpha() < 255) {
        // A tint: what shows is the tint laid on the surface behind the button.
        const QColor under = button->parentWidget() ? button->parentWidget()->palette().color(QPalette::Window)
                                                    : AppTheme::current().surface;
        const double a = bg.alphaF();
        bg = QColor::fromRgbF(under.redF() * (1 - a) + bg.redF() * a, under.greenF() * (1 - a) + bg.greenF() * a,
                              under.blueF() * (1 - a) + bg.blueF() * a);
    }
    if (contrast(p.color(QPalette::Active, QPalette::ButtonText), bg) >= 3.0)
        return;
    const QColor onLight = AppTheme::current().dark ? QColor(0x19, 0x1C, 0x19) : AppTheme::current().onSurface;
    const QColor text = contrast(onLight, bg) >= contrast(Qt::white, bg) ? onLight : QColor(Qt::white);
    button->setStyleSheet(button->styleSheet() + QStringLiteral("\nQAbstractButton { color: %1; } ").arg(text.name())
        + kReadableMark);
}

} // namespace velun
