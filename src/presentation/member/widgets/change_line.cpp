/*
 * Turns a recorded member change into one line and draws it. changeLineTexts() makes the three
 * strings from the database row, and change_line::paint() lays them out with whatever painter it
 * gets, so a list can draw lines without a widget for each; ChangeLine is the widget around the
 * same function. Fonts and widths are worked out anew at each paint, so the drawing follows the
 * rectangle it is given.
 */
#include "presentation/member/widgets/change_line.h"

#include "core/theme/app_theme.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>

namespace velun {

namespace {

const QColor struckRed(0xD3, 0x2F, 0x2F);

QFont lineFont(const QFont& base)
{
    QFont f = base;
    f.setPointSizeF(AppTheme::textPoints(change_line::fontPixels));
    return f;
}

// A missing value and an empty one look the same to the reader: both become the dash.
QString shown(const std::optional<QString>& value)
{
    return value && !value->isEmpty() ? *value : QStringLiteral("—");
}

} // namespace

QString changeFieldLabel(const std::optional<QString>& key)
{
    static const QHash<QString, QString> labels {
        { "firstName", "Vorname" },
        { "lastName", "Nachname" },
        { "street", "Straße" },
        { "postalCode", "PLZ" },
        { "city", "Ort" },
        { "emailPrivate", "E-Mail privat" },
        { "emailAih", "E-Mail AIH" },
        { "phonePrivate", "Telefon" },
        { "mobilePrivate", "Handy 1" },
        { "mobilePrivate2", "Handy 2" },
        { "company1", "Unternehmen" },
        { "location1", "Betrieb" },
        { "activity", "Berufsgruppe" },
        { "contributionGroup", "Beitragsgruppe" },
        { "ogName", "Ortsgruppe" },
    };
    if (!key)
        return {};
    return labels.value(*key, *key);
}

ChangeLineTexts changeLineTexts(const MemberChangeData& row)
{
    return { changeFieldLabel(row.field), shown(row.oldValue), shown(row.newValue) };
}

int change_line::labelWidth()
{
    return AppTheme::textLength(110);
}

int change_line::height()
{
    // Measured with the application's default font, so it needs neither widget nor painter. The 4
    // extra pixels leave about 2 above and below the vertically centred text.
    return QFontMetrics(lineFont(QFont())).height() + 4;
}

void change_line::paint(QPainter* painter, const QRect& rect, const ChangeLineTexts& texts, const QColor& textColor,
    const QColor& mutedColor)
{
    painter->save();
    const QFont base = lineFont(painter->font());

    // The label is one pixel size smaller than the values.
    QFont small = base;
    small.setPointSizeF(AppTheme::textPoints(fontPixels - 1));
    painter->setFont(small);
    painter->setPen(mutedColor);
    const int labelWidth = change_line::labelWidth();
    const QRect labelRect(rect.left(), rect.top(), labelWidth, rect.height());
    // Cut 4 pixels short of the column, so that a long label does not touch the old value.
    painter->drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(small).elidedText(texts.label, Qt::ElideRight, labelWidth - 4));

    // Old and new value share the rest of the line; each is cut when both do not fit.
    QFont struck = base;
    struck.setStrikeOut(true);
    QFont strong = base;
    strong.setWeight(QFont::DemiBold);
    const QString arrow = QStringLiteral("  →  ");
    const QFontMetrics struckMetrics(struck), baseMetrics(base), strongMetrics(strong);
    // This can be negative in a very narrow rectangle, hence the clamping to 0 below.
    const int available = rect.width() - labelWidth - baseMetrics.horizontalAdvance(arrow);
    // A little slack: a text measured to the pixel would otherwise be elided by rounding.
    int oldWidth = struckMetrics.horizontalAdvance(texts.oldValue) + 2;
    int newWidth = strongMetrics.horizontalAdvance(texts.newValue) + 2;
    // A value that needs less than half keeps its width and the other one gets the rest. With 200
    // available, old 150 and new 80, only the old value exceeds half (100), so it is cut to 120
    // and the new one stays whole. With 150 and 130 both get 100.
    if (oldWidth + newWidth > available) {
        const int half = std::max(0, available / 2);
        if (oldWidth > half && newWidth > half) {
            oldWidth = newWidth = half;
        } else if (oldWidth > half) {
            oldWidth = std::max(0, available - newWidth);
        } else {
            newWidth = std::max(0, available - oldWidth);
        }
    }
    int x = rect.left() + labelWidth;
    painter->setFont(struck);
    painter->setPen(struckRed);
    painter->drawText(QRect(x, rect.top(), oldWidth, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
        struckMetrics.elidedText(texts.oldValue, Qt::ElideRight, oldWidth));
    x += oldWidth;
    painter->setFont(base);
    painter->setPen(mutedColor);
    const int arrowWidth = baseMetrics.horizontalAdvance(arrow);
    painter->drawText(QRect(x, rect.top(), arrowWidth, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, arrow);
    x += arrowWidth;
    painter->setFont(strong);
    painter->setPen(textColor);
    painter->drawText(QRect(x, rect.top(), newWidth, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
        strongMetrics.elidedText(texts.newValue, Qt::ElideRight, newWidth));
    painter->restore();
}

ChangeLine::ChangeLine(const MemberChangeData& row, QWidget* parent)
    : QWidget(parent)
    , texts_(changeLineTexts(row))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The tooltip holds the uncut texts, since paint() may elide them.
    setToolTip(texts_.label + QStringLiteral(": ") + texts_.oldValue + QStringLiteral(" → ") + texts_.newValue);
}

QSize ChangeLine::sizeHint() const
{
    const QFontMetrics m(lineFont(font()));
    return { change_line::labelWidth() + m.horizontalAdvance(texts_.oldValue + QStringLiteral("  →  ") + texts_.newValue) + 8,
        change_line::height() };
}

QSize ChangeLine::minimumSizeHint() const
{
    // Much less than the texts need: a layout may squeeze the line, and paint() then elides.
    return { change_line::labelWidth() + 40, change_line::height() };
}

void ChangeLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    change_line::paint(&p, rect(), texts_, palette().color(QPalette::WindowText),
        palette().color(QPalette::PlaceholderText));
}

} // namespace velun
