/*
 * Shows a text on one line, shortened at the right to the current width. The constructor keeps the
 * full text and a copy with newlines turned into spaces; elide() recomputes what is visible from
 * that copy after each resize and font or style change, so a wider label gets its cut words back.
 */
#include "presentation/ehrenamt/widgets/elided_label.h"

#include <QEvent>

namespace velun {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent), full_(text), oneLine_(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')))
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setToolTip(full_);
    setAccessibleDescription(full_);
    elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().height()};
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // Measured from the uncut line: a hint taken from the shown text would shrink with every cut.
    return {fontMetrics().horizontalAdvance(oneLine_) + m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void ElidedLabel::elide()
{
    const QString shown = fontMetrics().elidedText(oneLine_, Qt::ElideRight, contentsRect().width());
    // Before the first layout the label has no width yet: show the whole text until it has one.
    const QString next = contentsRect().width() > 0 ? shown : oneLine_;
    if (next != text())
        setText(next);
}

} // namespace velun
