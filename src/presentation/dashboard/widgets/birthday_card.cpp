#include "presentation/dashboard/widgets/birthday_card.h"

#include "core/utils/clock.h"
#include "core/utils/url_launcher_utils.h"
#include "core/widgets/phone_action_utils.h"
#include "presentation/dashboard/widgets/dashboard_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

QLabel* plain(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QToolButton* actionButton(DashboardIcon icon, const QColor& color, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(dashboardIcon(icon, color));
    b->setIconSize(QSize(22, 22));
    b->setFixedSize(40, 40);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    return b;
}

// Call and e-mail buttons where the member has a number or an address.
void addContactButtons(QHBoxLayout* row, QWidget* owner, const MemberData& m, const QColor& accent, bool preferAih)
{
    if (m.mobilePrivate || m.phonePrivate) {
        auto* call = actionButton(DashboardIcon::Phone, accent, QStringLiteral("Anrufen"), owner);
        const QList<std::optional<QString>> numbers { m.mobilePrivate, m.mobilePrivate2, m.phonePrivate };
        QObject::connect(call, &QToolButton::clicked, owner, [owner, numbers] { PhoneActionUtils::call(owner, numbers); });
        row->addWidget(call);
    }
    if (m.emailPrivate || m.emailAih) {
        auto* mail = actionButton(DashboardIcon::Mail, accent, QStringLiteral("Email senden"), owner);
        const QString to = preferAih ? m.emailAih.value_or(m.emailPrivate.value_or(QString()))
                                     : m.emailPrivate.value_or(m.emailAih.value_or(QString()));
        QObject::connect(mail, &QToolButton::clicked, owner, [to] { UrlLauncherUtils::sendEmail(to); });
        row->addWidget(mail);
    }
    row->addStretch(1);
}

} // namespace

QVBoxLayout* cardFrame(QFrame* card, const QString& title, const QColor& accent, bool withIcon)
{
    card->setProperty("variant", QStringLiteral("card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    auto* header = new QHBoxLayout;
    if (withIcon) {
        auto* icon = new QLabel(card);
        icon->setPixmap(dashboardIcon(DashboardIcon::Cake, accent).pixmap(28, 28));
        header->addWidget(icon);
    }
    auto* heading = plain(title, card);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    header->addWidget(heading, 1);
    column->addLayout(header);
    return column;
}

BirthdayCard::BirthdayCard(
    const QList<MemberData>& members, const QColor& accent, const QString& filterLabel, QWidget* parent)
    : QFrame(parent)
{
    QVBoxLayout* column = cardFrame(this, QStringLiteral("Geburtstage"), accent, true);
    if (members.isEmpty()) {
        auto* none = plain(filterLabel.isEmpty() ? QStringLiteral("Keine Geburtstage heute")
                                                 : QStringLiteral("Keine Geburtstage heute (") + filterLabel + u')',
            this);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: grey;"));
        column->addWidget(none);
        return;
    }
    const int year = Clock::today().year();
    for (const MemberData& m : members) {
        const QString name = m.firstName + u' ' + m.lastName;
        names_ << name;
        auto* nameLabel = plain(name, this);
        QFont f = nameLabel->font();
        f.setWeight(QFont::Medium);
        nameLabel->setFont(f);
        column->addWidget(nameLabel);
        if (m.birthDate) {
            auto* age = plain(QStringLiteral("wird %1 Jahre alt").arg(year - m.birthDate->date().year()), this);
            age->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
            column->addWidget(age);
        }
        auto* row = new QHBoxLayout;
        addContactButtons(row, this, m, accent, false);
        column->addLayout(row);
    }
}

JubileeCard::JubileeCard(
    const QList<JubileeMember>& jubilees, const QColor& accent, const QString& filterLabel, QWidget* parent)
    : QFrame(parent)
{
    QVBoxLayout* column = cardFrame(this, QStringLiteral("Jubilare"), accent, false);
    if (jubilees.isEmpty()) {
        auto* none = plain(filterLabel.isEmpty() ? QStringLiteral("Keine Jubilare diesen Monat")
                                                 : QStringLiteral("Keine Jubilare diesen Monat (") + filterLabel + u')',
            this);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: grey;"));
        column->addWidget(none);
        return;
    }
    for (const JubileeMember& j : jubilees) {
        const MemberData& m = j.member;
        const QString name = m.firstName + u' ' + m.lastName;
        names_ << name;
        auto* nameLabel = plain(name, this);
        QFont f = nameLabel->font();
        f.setWeight(QFont::Medium);
        nameLabel->setFont(f);
        column->addWidget(nameLabel);
        auto* years = plain(QString::number(j.years) + QStringLiteral(" Jahre Mitgliedschaft"), this);
        years->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
        column->addWidget(years);
        column->addWidget(plain(QStringLiteral("Jubiläum am ") + j.date.toString(QStringLiteral("dd.MM.yyyy")), this));
        if (m.entryDate)
            column->addWidget(plain(QStringLiteral("Eintritt ") + m.entryDate->toString(QStringLiteral("dd.MM.yyyy")), this));
        auto* row = new QHBoxLayout;
        addContactButtons(row, this, m, accent, false);
        column->addLayout(row);
    }
}

} // namespace velun
