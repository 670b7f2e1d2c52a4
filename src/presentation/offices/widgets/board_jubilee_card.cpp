/*
 * Builds a static card with one row per jubilee, all in the constructor. The mode flag selects
 * both the accent colour and the wording, "in der Fraktion" or "im Vorstand". Each row's lines are
 * also collected as plain text in texts_. The card does not listen for changes, so new jubilees
 * need a new card.
 */
#include "presentation/offices/widgets/board_jubilee_card.h"

#include "core/theme/app_theme.h"

#include "core/widgets/symbol_icon.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velun {

BoardJubileeCard::BoardJubileeCard(
    ProviderContainer& container, const QList<BoardJubilee>& jubilees, bool lf, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("boardJubileeCard"));
    setStyleSheet(QStringLiteral("#boardJubileeCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(AppTheme::current().tint(Qt::white).name(), AppTheme::current().dividerColor.name()));
    const QColor accent = office_ui::modeColor(lf);
    const QString place = lf ? QStringLiteral("in der Fraktion") : QStringLiteral("im Vorstand");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = office_ui::boldLabel(QStringLiteral("Vorstandsjubiläen"), this);
    QFont tf = title->font();
    // Enlarges the title relative to its own font, so 10 points become 13 and a changed base size
    // carries through.
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    title->setFont(tf);
    // The badge is for the eye; the title reads its word.
    auto* badge = new QLabel(this);
    // Measured after the larger font is set, so that the square badge is as high as the title. The
    // device pixel ratio below keeps it sharp on high-density screens.
    const int side = title->fontMetrics().height();
    badge->setPixmap(symbolIcon(Symbol::Badge, accent).pixmap(QSize(side, side), devicePixelRatioF()));
    header->addWidget(badge);
    header->addWidget(title, 1);
    column->addLayout(header);
    for (const BoardJubilee& j : jubilees) {
        auto* entry = new QWidget(this);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 6, 0, 6);
        auto* texts = new QVBoxLayout;
        // Ten years on the board give "🎉 10 Jahre im Vorstand"; the line for the start date reuses
        // the same place wording.
        const QString years = QStringLiteral("🎉 %1 Jahre ").arg(j.years) + place;
        const QString on = QStringLiteral("Jubiläum am ") + office_ui::dateText(j.date);
        const QString since = place + QStringLiteral(" seit ") + office_ui::dateText(j.boardMember.boardSince);
        texts->addWidget(office_ui::boldLabel(j.boardMember.displayName(), entry));
        auto* yearsLabel = office_ui::plainLabel(years, entry);
        yearsLabel->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
        texts->addWidget(yearsLabel);
        texts->addWidget(office_ui::greyLabel(on, entry, true));
        texts->addWidget(office_ui::greyLabel(since, entry, true));
        row->addLayout(texts, 1);
        // Contact buttons and the tap on the row need a member record. Without one the row shows
        // its text only.
        if (j.boardMember.member) {
            office_ui::addContactButtons(row, *j.boardMember.member, container, entry, accent);
            office_ui::openMemberCardOnTap(entry, container, *j.boardMember.member,
                { QStringLiteral("%1 Jahre ").arg(j.years) + place, on, since });
        }
        column->addWidget(entry);
        texts_ << (QStringList { j.boardMember.displayName(), years, on, since }).join(QLatin1Char('\n'));
    }
}

} // namespace velun
