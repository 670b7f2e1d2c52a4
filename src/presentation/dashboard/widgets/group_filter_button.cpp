/*
 * Turns a group key into a label and an icon, and offers the keys in a popup menu. The button
 * first adjusts the given key to the mode and shows the result. A press builds a fresh menu from
 * the keys of that mode, and a choice goes to the callback as its key. The button does not change
 * its own key, icon or tooltip afterwards.
 */
#include "presentation/dashboard/widgets/group_filter_button.h"

#include "core/theme/app_theme.h"

#include "presentation/member/widgets/member_symbols.h"

#include <QMenu>

namespace velun {

// An unknown or empty key falls through to the label of all members, just as groupFilterIcon()
// falls back to its general symbol. A new key needs a branch in both.
QString groupFilterLabel(const QString& key)
{
    if (key == u"jugend")
        return QStringLiteral("Jugend");
    if (key == u"senioren")
        return QStringLiteral("Senioren");
    if (key == u"beamte")
        return QStringLiteral("Beamte");
    if (key == u"frauenvertretung")
        return QStringLiteral("Frauenvertretung");
    if (key == u"sbv")
        return QStringLiteral("SBV");
    return QStringLiteral("Alle Mitglieder");
}

QIcon groupFilterIcon(const QString& key, const QColor& color)
{
    MemberSymbol s = MemberSymbol::Groups;
    if (key == u"jugend")
        s = MemberSymbol::School;
    else if (key == u"senioren")
        s = MemberSymbol::Elderly;
    else if (key == u"beamte")
        s = MemberSymbol::PublicBuilding;
    else if (key == u"frauenvertretung")
        s = MemberSymbol::Female;
    else if (key == u"sbv")
        s = MemberSymbol::Accessible;
    return memberSymbolIcon(s, color);
}

// Replaces just the two keys that groupFilterKeys() leaves out for `isLf`, so the shown key has an
// entry to check in the menu. Other keys, unknown ones too, come back unchanged.
QString coerceGroupFilterForMode(const QString& key, bool isLf)
{
    if (isLf && (key == u"senioren" || key == u"beamte"))
        return QStringLiteral("alle");
    return key;
}

QStringList groupFilterKeys(bool isLf)
{
    if (isLf)
        return { "alle", "jugend", "frauenvertretung", "sbv" };
    return { "alle", "jugend", "senioren", "beamte", "frauenvertretung", "sbv" };
}

// The key is adjusted from the parameters, not from isLf_, which is initialised after shown_.
GroupFilterButton::GroupFilterButton(const QString& value, bool isLf, const QColor& color,
    std::function<void(const QString&)> onSelected, QWidget* parent)
    : QToolButton(parent)
    , shown_(coerceGroupFilterForMode(value, isLf))
    , isLf_(isLf)
    , color_(color)
    , onSelected_(std::move(onSelected))
{
    setAutoRaise(true);
    setIcon(groupFilterIcon(shown_, color_));
    setIconSize(QSize(22, 22));
    setToolTip(QStringLiteral("Gruppe: ") + groupFilterLabel(shown_));
    setAccessibleName(toolTip());
    connect(this, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildMenu();
        // popup() returns at once, so the menu has to free itself when it closes; otherwise one
        // menu per press would pile up under the button. The attribute is set here and not in
        // buildMenu(), whose result otherwise lives until its parent, the button, goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

QMenu* GroupFilterButton::buildMenu()
{
    auto* menu = new QMenu(this);
    for (const QString& key : groupFilterKeys(isLf_)) {
        const bool chosen = key == shown_;
        // The chosen entry in the accent colour and bold, the others grey.
        QAction* a = menu->addAction(
            groupFilterIcon(key, chosen ? color_ : AppTheme::current().mutedText), groupFilterLabel(key));
        a->setData(key);
        a->setCheckable(true);
        a->setChecked(chosen);
        if (chosen) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
        // The key is captured by value because the action fires long after the loop has ended.
        // Picking the entry that is already chosen reports its key as well.
        connect(a, &QAction::triggered, this, [this, key] {
            if (onSelected_)
                onSelected_(key);
        });
    }
    return menu;
}

} // namespace velun
