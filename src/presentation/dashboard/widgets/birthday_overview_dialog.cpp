#include "presentation/dashboard/widgets/birthday_overview_dialog.h"

#include "core/errors/app_exception.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/dashboard_providers.h"
#include "presentation/dashboard/congrats_actions.h"
#include "presentation/dashboard/widgets/birthday_settings_sheet.h"
#include "presentation/dashboard/widgets/congrats_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

QToolButton* headerButton(const QIcon& icon, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(icon);
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    return b;
}

} // namespace

BirthdayOverviewDialog::BirthdayOverviewDialog(ProviderContainer& container, const QColor& color,
                                               const QString& filterKey, bool isLf, QWidget* parent)
    : QDialog(parent)
    , container_(container)
    , color_(color)
    , filterKey_(filterKey)
    , isLf_(isLf)
    , screen_(parent)
{
    setWindowTitle(QStringLiteral("Geburtstage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("overviewHeader"));
    header->setStyleSheet(QStringLiteral("#overviewHeader { background: %1; }").arg(color.name()));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 8, 12);
    auto* cake = new QLabel(header);
    cake->setPixmap(dashboardIcon(DashboardIcon::Cake, Qt::white).pixmap(26, 26));
    row->addWidget(cake);
    title_ = new QLabel(header);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    QFont tf = title_->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    title_->setFont(tf);
    title_->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(title_, 1);
    tune_ = headerButton(dashboardIcon(DashboardIcon::Settings, Qt::white), QStringLiteral("Zeitraum wählen"), header);
    close_ = headerButton(symbolIcon(Symbol::Close, Qt::white), QStringLiteral("Schließen"), header);
    row->addWidget(tune_);
    row->addWidget(close_);
    column->addWidget(header);

    body_ = new QStackedWidget(this);
    body_->addWidget(new LoadingIndicator(QString(), body_));
    message_ = new QLabel(body_);
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    body_->addWidget(message_);
    list_ = new CongratsListView(color, body_);
    body_->addWidget(list_);
    column->addWidget(body_, 1);

    connect(close_, &QToolButton::clicked, this, &QDialog::reject);
    connect(tune_, &QToolButton::clicked, this, [this] {
        auto* sheet = new BirthdaySettingsSheet(container_, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    connect(list_, &CongratsListView::actionTriggered, this, &BirthdayOverviewDialog::onAction);
    connect(list_, &CongratsListView::personTriggered, this, &BirthdayOverviewDialog::onPerson);
    container_.listen(birthdayDateRangeProvider, this, [this] { updateTitle(); });
    container_.listen(birthdaysInRangeProvider, this, [this] { updateBody(); });
    updateTitle();
    updateBody();
}

void BirthdayOverviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
        const int height = int(window->height() * 0.8);
        setMaximumSize(600, height);
        resize(std::min(600, window->width()), height);
        move(window->mapToGlobal(QPoint((window->width() - width()) / 2, (window->height() - height) / 2)));
    }
}

QString BirthdayOverviewDialog::title() const
{
    return title_->text();
}

QString BirthdayOverviewDialog::message() const
{
    return message_->text();
}

void BirthdayOverviewDialog::updateTitle()
{
    title_->setText(congrats::birthdayRangeTitle(container_.read(birthdayDateRangeProvider), filterKey_));
}

void BirthdayOverviewDialog::updateBody()
{
    const AsyncValue<BirthdaysByDate> value = container_.read(birthdaysInRangeProvider);
    if (value.hasError()) {
        state_ = QStringLiteral("error");
        message_->setText(QStringLiteral("Fehler: ") + errorText(value.exception()));
        body_->setCurrentWidget(message_);
        return;
    }
    if (!value.hasData()) {
        state_ = QStringLiteral("loading");
        body_->setCurrentIndex(0);
        return;
    }
    const BirthdaysByDate& byDate = value.value();
    if (byDate.isEmpty()) {
        state_ = QStringLiteral("empty");
        message_->setText(QStringLiteral("Keine Geburtstage im gewählten Zeitraum"));
        body_->setCurrentWidget(message_);
        return;
    }
    static const QLocale german(QLocale::German, QLocale::Germany);
    QList<CongratsEntry> entries;
    people_.clear();
    for (auto it = byDate.cbegin(); it != byDate.cend(); ++it) {
        CongratsEntry heading;
        heading.kind = CongratsEntry::Kind::Heading;
        heading.heading = german.toString(it.key(), QStringLiteral("dddd, dd.MM.yyyy"));
        entries.append(heading);
        for (const MemberData& m : it.value()) {
            CongratsEntry e;
            e.source = int(people_.size());
            e.lines.append({m.firstName + u' ' + m.lastName, CongratsEntry::LineStyle::Name});
            if (m.birthDate)
                e.lines.append({QStringLiteral("wird %1 Jahre alt").arg(it.key().year() - m.birthDate->date().year()),
                                CongratsEntry::LineStyle::Accent});
            if (m.mobilePrivate || m.phonePrivate)
                e.actions.append({QStringLiteral("call"), QStringLiteral("Anrufen"), DashboardIcon::Phone});
            if (m.mobilePrivate)
                e.actions.append({QStringLiteral("message"), QStringLiteral("Nachricht"), DashboardIcon::Chat});
            if (m.emailPrivate || m.emailAih)
                e.actions.append({QStringLiteral("email"), QStringLiteral("Email"), DashboardIcon::Mail});
            e.actions.append({QStringLiteral("copy"), QStringLiteral("Nachricht kopieren"), DashboardIcon::Copy});
            entries.append(e);
            people_.append(m);
        }
    }
    state_ = QStringLiteral("list");
    list_->setEntries(std::move(entries));
    body_->setCurrentWidget(list_);
}

void BirthdayOverviewDialog::onAction(int source, const QString& key)
{
    if (source < 0 || source >= people_.size())
        return;
    const MemberData member = people_[source];
    if (key == u"call")
        congrats::call(screen_, member);
    else if (key == u"message")
        congrats::sendBirthdayMessage(screen_, container_, member, isLf_);
    else if (key == u"email")
        congrats::sendBirthdayEmail(screen_, container_, member);
    else if (key == u"copy")
        congrats::copyBirthdayMessage(screen_, container_, member, isLf_);
}

void BirthdayOverviewDialog::onPerson(int source)
{
    if (source < 0 || source >= people_.size())
        return;
    const MemberData member = people_[source];
    QWidget* screen = screen_;
    ProviderContainer& container = container_;
    close();
    congrats::openMemberCard(screen, container, member);
}

} // namespace velun
