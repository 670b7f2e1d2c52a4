/*
 * Builds the member screen for one category by answering the questions AppBarGroupScreen asks
 * through virtual methods: which filters to offer, who belongs, and what to show and export. The
 * answers depend on meta_, fixed at construction, and for the women's representation also on
 * includeDivers_. That flag feeds the group rule, the description and the export preset, so
 * changing it from code goes through setIncludeDivers(), which keeps the switch and the list in
 * step.
 */
#include "presentation/communication/member_category_screen.h"

#include "core/widgets/symbol_icon.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

// The base class is built before meta_ exists, so its colours are looked up separately from the
// category. meta_ is a reference: the entry returned by of() has to outlive the screen.
MemberCategoryScreen::MemberCategoryScreen(ProviderContainer& container, MemberCategory category, QWidget* parent)
    : AppBarGroupScreen(container, MemberCategoryMeta::of(category).color, MemberCategoryMeta::of(category).colorLight,
          parent)
    , meta_(MemberCategoryMeta::of(category))
{
    // Both calls belong in this constructor body, where meta_ is bound and virtual calls reach the
    // overrides of this class; from a base constructor they would not.
    addButtons();
    init();
}

QString MemberCategoryScreen::title(bool lf) const
{
    return (lf ? QStringLiteral("WB ") : QString()) + meta_.label;
}

// Builds the list in display order, with its length set by the category: three controls for
// senioren, which skip the occupation and employer filters, six for beamte, and eight for
// frauenvertretung, which adds gender and contribution group. The pointer to member tells a
// control which field to read.
QList<ChoiceControl> MemberCategoryScreen::controls() const
{
    const bool seniors = meta_.category == MemberCategory::senioren;
    const bool women = meta_.category == MemberCategory::frauenvertretung;
    QList<ChoiceControl> out {
        { QStringLiteral("Ortsgruppe"), ChoiceKind::single, &MemberData::ogName, QStringLiteral("Alle Ortsgruppen"),
            false, true },
    };
    if (!seniors) {
        out.append({ QStringLiteral("Berufsgruppe"), ChoiceKind::occupation, &MemberData::activity,
            QStringLiteral("Alle Berufsgruppen"), true, true });
        out.append({ QStringLiteral("Unternehmen"), ChoiceKind::single, &MemberData::company1,
            QStringLiteral("Alle Unternehmen"), true, false });
        out.append({ QStringLiteral("Betrieb"), ChoiceKind::single, &MemberData::location1,
            QStringLiteral("Alle Betriebe"), true, false });
    }
    out.append({ QStringLiteral("Wahlbetrieb"), ChoiceKind::single, &MemberData::preferredLocation,
        QStringLiteral("Alle Wahlbetriebe"), true, false });
    if (women) {
        out.append({ QStringLiteral("Geschlecht"), ChoiceKind::multi, &MemberData::gender, QString(), true, true });
        out.append({ QStringLiteral("Beitragsgruppe"), ChoiceKind::multi, &MemberData::contributionGroup, QString(),
            true, true });
    }
    // This control is tied to no single field, hence the null pointer; code that walks the list
    // must check for it.
    out.append({ QStringLiteral("Fehlende Daten"), ChoiceKind::missing, nullptr, QString(), true, true });
    return out;
}

bool MemberCategoryScreen::inGroup(const MemberData& m) const
{
    // The rule reads one field, whose values repeat across the list: each value is decided once.
    const std::optional<QString>& value
        = meta_.category == MemberCategory::frauenvertretung ? m.gender : m.contributionGroup;
    // Without a value there is no key to store an answer under, so the rule is asked directly.
    if (!value)
        return MemberCategoryX::matches(meta_.category, m, includeDivers_);
    // One table per switch position, so toggling needs no clearing. The tables stay correct as
    // long as matches() depends on nothing but the category, this one field and the flag: a rule
    // reading a second field would hand one member's answer to others with the same value.
    QHash<QString, bool>& decided = decidedByValue_[includeDivers_ ? 1 : 0];
    auto it = decided.constFind(*value);
    if (it == decided.cend())
        it = decided.insert(*value, MemberCategoryX::matches(meta_.category, m, includeDivers_));
    return *it;
}

void MemberCategoryScreen::setIncludeDivers(bool on)
{
    if (!diversSwitch_ || includeDivers_ == on)
        return;
    // The flag is set before rebuild(), which has to see the new rule. The blocker keeps
    // setChecked() from also running the switch's own handler.
    includeDivers_ = on;
    const QSignalBlocker quiet(diversSwitch_);
    diversSwitch_->setChecked(on);
    rebuild();
}

QString MemberCategoryScreen::countText(qsizetype count) const
{
    return QString::number(count) + u' ' + meta_.label;
}

QString MemberCategoryScreen::infoDescription() const
{
    switch (meta_.category) {
    case MemberCategory::senioren:
        return QStringLiteral("Mitglieder mit Beitragsgruppe „Senior\", „Pensionär\" oder „Rentner\".");
    case MemberCategory::beamte:
        return QStringLiteral("Mitglieder mit Beitragsgruppe „Beamte\".");
    case MemberCategory::frauenvertretung:
        // Leaves the switch for the text below, which depends on the flag. A new category without
        // a case would end up there too.
        break;
    }
    return includeDivers_ ? QStringLiteral("Weibliche Mitglieder, zusätzlich mit Geschlecht „divers\".")
                          : QStringLiteral("Weibliche Mitglieder (divers über den Schalter zuschaltbar).");
}

void MemberCategoryScreen::buildPanelTop(QVBoxLayout* panel)
{
    // For other categories diversSwitch_ stays null, which makes setIncludeDivers() do nothing
    // there.
    if (meta_.category != MemberCategory::frauenvertretung)
        return;
    // The switch changes the group itself, so it is no filter and stays through a reset.
    QWidget* tile = nullptr;
    diversSwitch_ = makeCheckTile(QStringLiteral("Divers zuschalten"),
        QStringLiteral("Zusätzlich Mitglieder mit Geschlecht „divers\""), [this](bool on) { includeDivers_ = on; },
        panel->parentWidget(), &tile);
    panel->addWidget(tile);
}

std::optional<GroupCardLine> MemberCategoryScreen::detailLine(const MemberData& m) const
{
    const QColor grey(0x75, 0x75, 0x75);
    // Shows the field the group rule reads, so the card tells why the member is listed. An absent
    // or empty value gives no line.
    if (meta_.category == MemberCategory::frauenvertretung) {
        if (!m.gender || m.gender->isEmpty())
            return std::nullopt;
        return GroupCardLine { *m.gender, GroupCardLine::Style::secondary, symbolIcon(Symbol::Person, grey) };
    }
    if (!m.contributionGroup || m.contributionGroup->isEmpty())
        return std::nullopt;
    return GroupCardLine { *m.contributionGroup, GroupCardLine::Style::secondary, symbolIcon(Symbol::Badge, grey) };
}

std::optional<GroupScreen::ExportHandOver> MemberCategoryScreen::exportHandOver(bool lf) const
{
    QStringList preset;
    if (meta_.category == MemberCategory::frauenvertretung && includeDivers_)
        preset << QStringLiteral("divers");
    return ExportHandOver { meta_.key, (lf ? QStringLiteral("WB ") : QString()) + meta_.label + QStringLiteral(" Export"), preset };
}

} // namespace velun
