/*
 * Draws the two sort buttons of a member list and, apart from the widget, does the sorting itself
 * in static functions. Field, order, accent and the visibility of "OG" are plain members; each
 * setter stores its value and calls refresh(), which works out texts, colours and accessible names
 * anew from them and the palette. A tap changes nothing in the bar: it goes to the callback, and
 * the new state shows once setSort() is called. The static functions read nothing from the widget,
 * so the owner has to give the same field and order to both sides.
 */
#include "presentation/common/member_sort_bar.h"

#include "core/utils/shared_lower_case.h"
#include "core/access/accessible_interfaces.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace velun {

MemberSortBar::MemberSortBar(MemberSortField field, MemberSortOrder order, TapAction onTap, bool showOgOption,
                             bool lfAccent, std::optional<QColor> accent, QWidget* parent)
    : QWidget(parent), field_(field), order_(order), onTap_(std::move(onTap)), showOg_(showOgOption),
      lf_(lfAccent), accent_(accent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(8);
    auto* symbol = new QLabel(QStringLiteral("⇅"), this);
    symbol->setObjectName(QStringLiteral("sortSymbol"));
    markDecorative(symbol);
    layout->addWidget(symbol);
    name_ = new QPushButton(this);
    name_->setObjectName(QStringLiteral("sortName"));
    og_ = new QPushButton(this);
    og_->setObjectName(QStringLiteral("sortOg"));
    for (QPushButton* b : {name_, og_}) {
        b->setFlat(true);
        // In a QDialog a push button is auto-default unless told otherwise, and Enter could then
        // set off a sort.
        b->setAutoDefault(false);
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(b, 1); // the choices share the width equally
    }
    // field_ and order_ stay as they are here, also when the active button is tapped again.
    // Without a callback the tap does nothing.
    connect(name_, &QPushButton::clicked, this, [this] {
        if (onTap_)
            onTap_(MemberSortField::name);
    });
    connect(og_, &QPushButton::clicked, this, [this] {
        if (onTap_)
            onTap_(MemberSortField::ogName);
    });
    // The buttons have no text, colour or accessible name until this first call.
    refresh();
}

void MemberSortBar::setSort(MemberSortField field, MemberSortOrder order)
{
    field_ = field;
    order_ = order;
    refresh();
}

void MemberSortBar::setShowOgOption(bool show)
{
    showOg_ = show;
    refresh();
}

void MemberSortBar::setLfAccent(bool lf)
{
    lf_ = lf;
    refresh();
}

// Without a value the colour falls back to the one lf_ selects. The active button's text is white
// on this colour, so an accent should be dark enough to carry it.
void MemberSortBar::setAccentColor(std::optional<QColor> accent)
{
    accent_ = accent;
    refresh();
}

QColor MemberSortBar::accentColor() const
{
    if (accent_)
        return *accent_;
    return lf_ ? QColor(0x00, 0x79, 0x6B) : QColor(0x01, 0x81, 0x33);
}

void MemberSortBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The grey of the inactive button depends on whether the window is dark, so a theme switched
    // at run time has to style the buttons again.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void MemberSortBar::refresh()
{
    // Dark means the lower half of the lightness scale from 0 to 255: #303030 has 48 and counts as
    // dark, #FAFAFA has 250 and counts as light.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QString inactiveBg = dark ? QStringLiteral("#424242") : QStringLiteral("#E0E0E0");
    const QString inactiveFg = dark ? QStringLiteral("#BDBDBD") : QStringLiteral("#616161");
    const QString arrow = order_ == MemberSortOrder::asc ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
    auto style = [&](QPushButton* b, const QString& label, bool active) {
        b->setText(active ? label + arrow : label);
        // The arrow read as words: which field sorts, and which way. Set only when it differs:
        // the bar is styled again at every key typed into a search, and each name set is an
        // event to a screen reader, which drops events that come in floods.
        const QString name = active ? label + (order_ == MemberSortOrder::asc ? QStringLiteral(", aufsteigend")
                                                                              : QStringLiteral(", absteigend"))
                                    : label;
        if (b->accessibleName() != name)
            b->setAccessibleName(name);
        const QString sheet = active ? QStringLiteral("QPushButton { background: %1; color: white; font-weight: bold;"
                                                      " border: none; border-radius: 8px; padding: 6px; }")
                                           .arg(accentColor().name())
                                     : QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                                      " border-radius: 8px; padding: 6px; }")
                                           .arg(inactiveBg, inactiveFg);
        if (b->styleSheet() != sheet)
            b->setStyleSheet(sheet);
        b->setProperty("active", active);
    };
    style(name_, QStringLiteral("Name"), field_ == MemberSortField::name);
    style(og_, QStringLiteral("OG"), field_ == MemberSortField::ogName);
    // The layout skips a hidden widget, so "Name" then takes the full width.
    og_->setVisible(showOg_);
}

QList<qsizetype> MemberSortBar::sortedPositions(
    const QList<MemberData>& members, MemberSortField field, MemberSortOrder order)
{
    return sortedPositions(MemberSelection(members), field, order);
}

// Sorts small records of two lowered keys and a position, so no member is moved or copied. For
// Berg Anna, Berg Carl, Adam Eva at positions 0, 1, 2, sorted by name, ascending gives 2, 0, 1 and
// descending 1, 0, 2: the direction turns both keys, not just the first.
QList<qsizetype> MemberSortBar::sortedPositions(
    const MemberSelection& members, MemberSortField field, MemberSortOrder order)
{
    // Keys are lowered once, not at every comparison.
    struct Keyed {
        QString first;
        QString second;
        qsizetype position;
    };
    QList<Keyed> keys;
    keys.reserve(members.size());
    SharedLowerCase lower;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const MemberData& m = members.at(i);
        // A member without a local group gets an empty key and so comes first when ascending and
        // last when descending.
        if (field == MemberSortField::name)
            keys.append({lower(m.lastName), lower(m.firstName), members.positionAt(i)});
        else
            keys.append({m.ogName ? lower(*m.ogName) : QString(), lower(m.lastName), members.positionAt(i)});
    }
    const bool desc = order == MemberSortOrder::desc;
    std::stable_sort(keys.begin(), keys.end(), [desc](const Keyed& a, const Keyed& b) {
        int c = a.first.compare(b.first);
        if (c == 0)
            c = a.second.compare(b.second);
        // Descending swaps the comparison instead of reversing the finished list; a reversal would
        // also turn round members whose two keys are equal. Equal keys must give false both ways,
        // as a strict ordering requires.
        return desc ? c > 0 : c < 0;
    });
    QList<qsizetype> positions;
    positions.reserve(members.size());
    for (const Keyed& k : keys)
        positions.append(k.position);
    return positions;
}

QList<MemberData> MemberSortBar::sortMembers(const QList<MemberData>& members, MemberSortField field,
                                             MemberSortOrder order)
{
    QList<MemberData> sorted;
    sorted.reserve(members.size());
    // The positions count within this same list, so they can index it directly.
    for (qsizetype p : sortedPositions(members, field, order))
        sorted.append(members[p]);
    return sorted;
}

} // namespace velun
