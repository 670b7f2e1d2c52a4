#include "presentation/dashboard/widgets/jubilee_list_dialog.h"

#include "core/errors/app_exception.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/dashboard_providers.h"
#include "presentation/dashboard/congrats_actions.h"
#include "presentation/dashboard/widgets/congrats_list.h"
#include "presentation/dashboard/widgets/jubilee_settings_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMap>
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

const QString dayFormat = QStringLiteral("dd.MM.yyyy");

} // namespace

JubileeListDialog::JubileeListDialog(ProviderContainer& container, const QColor& color, QWidget* parent)
    : QDialog(parent)
    , container_(container)
    , color_(color)
    , screen_(parent)
{
    setWindowTitle(QStringLiteral("Jubilare"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("jubileeHeader"));
    header->setStyleSheet(QStringLiteral("#jubileeHeader { background: %1; }").arg(color.name()));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 12, 8, 12);
    auto* row = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Jubilare"), header);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(title, 1);
    settings_ = headerButton(dashboardIcon(DashboardIcon::Settings, Qt::white), QStringLiteral("Einstellungen"), header);
    export_ = headerButton(symbolIcon(Symbol::Download, Qt::white), QStringLiteral("Exportieren"), header);
    close_ = headerButton(symbolIcon(Symbol::Close, Qt::white), QStringLiteral("Schließen"), header);
    row->addWidget(settings_);
    row->addWidget(export_);
    row->addWidget(close_);
    headerColumn->addLayout(row);
    range_ = new QLabel(header);
    range_->setTextFormat(Qt::PlainText);
    range_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 200); font-size: 9pt;"));
    headerColumn->addWidget(range_);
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
    connect(settings_, &QToolButton::clicked, this, [this] {
        auto* sheet = new JubileeSettingsSheet(container_, color_, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    connect(export_, &QToolButton::clicked, this, [this] {
        QWidget* screen = screen_;
        ProviderContainer& container = container_;
        close();
        congrats::exportJubilees(screen, container);
    });
    connect(list_, &CongratsListView::actionTriggered, this, &JubileeListDialog::onAction);
    connect(list_, &CongratsListView::personTriggered, this, &JubileeListDialog::onPerson);
    container_.listen(jubileeDateRangeProvider, this, [this] { updateRange(); });
    container_.listen(yearlyJubileesProvider, this, [this] { updateBody(); });
    updateRange();
    updateBody();
}

void JubileeListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
        const int height = int(window->height() * 0.8);
        setMaximumSize(600, height);
        resize(std::min(600, window->width()), height);
        move(window->mapToGlobal(QPoint((window->width() - width()) / 2, (window->height() - height) / 2)));
    }
}

QString JubileeListDialog::rangeText() const
{
    return range_->text();
}

QString JubileeListDialog::message() const
{
    return message_->text();
}

void JubileeListDialog::updateRange()
{
    const JubileeDateRange range = container_.read(jubileeDateRangeProvider);
    range_->setText(congrats::jubileeRangeText(range.from, range.to));
}

void JubileeListDialog::updateBody()
{
    const AsyncValue<QList<JubileeMember>> value = container_.read(yearlyJubileesProvider);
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
    people_ = value.value();
    if (people_.isEmpty()) {
        state_ = QStringLiteral("empty");
        message_->setText(QStringLiteral("Keine Jubilare im gewählten Zeitraum"));
        body_->setCurrentWidget(message_);
        return;
    }
    // Groups by month alone, in the order of their first entry.
    QList<int> months;
    QMap<int, QList<int>> byMonth;
    for (int i = 0; i < people_.size(); ++i) {
        const int month = people_[i].date.date().month();
        if (!byMonth.contains(month))
            months.append(month);
        byMonth[month].append(i);
    }
    static const QLocale german(QLocale::German, QLocale::Germany);
    QList<CongratsEntry> entries;
    for (int month : months) {
        CongratsEntry heading;
        heading.kind = CongratsEntry::Kind::Heading;
        heading.heading = german.toString(QDate(2000, month, 1), QStringLiteral("MMMM"));
        entries.append(heading);
        for (int i : byMonth[month]) {
            const JubileeMember& j = people_[i];
            const MemberData& m = j.member;
            CongratsEntry e;
            e.source = i;
            e.lines.append({m.firstName + u' ' + m.lastName, CongratsEntry::LineStyle::Name});
            if (m.activity && !m.activity->isEmpty())
                e.lines.append({*m.activity, CongratsEntry::LineStyle::Small});
            e.lines.append({QString::number(j.years) + QStringLiteral(" Jahre Mitgliedschaft"), CongratsEntry::LineStyle::Accent});
            e.lines.append({QStringLiteral("Jubiläum am ") + j.date.date().toString(dayFormat), CongratsEntry::LineStyle::Plain});
            if (m.entryDate)
                e.lines.append({QStringLiteral("Eintritt ") + m.entryDate->date().toString(dayFormat),
                                CongratsEntry::LineStyle::Plain});
            if (m.mobilePrivate || m.phonePrivate)
                e.actions.append({QStringLiteral("call"), QStringLiteral("Anrufen"), DashboardIcon::Phone});
            if (m.mobilePrivate)
                e.actions.append({QStringLiteral("message"), QStringLiteral("Nachricht"), DashboardIcon::Chat});
            if (m.emailPrivate || m.emailAih)
                e.actions.append({QStringLiteral("email"), QStringLiteral("Email"), DashboardIcon::Mail});
            entries.append(e);
        }
    }
    state_ = QStringLiteral("list");
    list_->setEntries(std::move(entries));
    body_->setCurrentWidget(list_);
}

void JubileeListDialog::onAction(int source, const QString& key)
{
    if (source < 0 || source >= people_.size())
        return;
    const JubileeMember j = people_[source];
    if (key == u"call")
        congrats::call(screen_, j.member);
    else if (key == u"message")
        congrats::sendJubileeMessage(screen_, container_, j);
    else if (key == u"email")
        congrats::sendPlainEmail(j.member);
}

void JubileeListDialog::onPerson(int source)
{
    if (source < 0 || source >= people_.size())
        return;
    const MemberData member = people_[source].member;
    QWidget* screen = screen_;
    ProviderContainer& container = container_;
    close();
    congrats::openMemberCard(screen, container, member);
}

} // namespace velun
