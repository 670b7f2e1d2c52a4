/*
 * Shows the birthdays of a selectable period, grouped under one heading per date. The constructor
 * builds header and body, subscribes to the date range and to the birthdays in it, and then fills
 * both once. Each change of the birthdays builds a fresh entry list together with a parallel list
 * of people, and taps find their member through that second list.
 */
#include "presentation/dashboard/widgets/birthday_overview_dialog.h"

#include "domain/providers/dashboard_providers.h"
#include "presentation/dashboard/congrats_actions.h"
#include "presentation/dashboard/widgets/birthday_settings_sheet.h"
#include "presentation/dashboard/widgets/congrats_list.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

namespace velun {

BirthdayOverviewDialog::BirthdayOverviewDialog(ProviderContainer& container, const QColor& color,
                                               const QString& filterKey, bool isLf, QWidget* parent)
    : CongratsListDialog(container, color, QStringLiteral("Geburtstage"), parent)
    , filterKey_(filterKey)
    , isLf_(isLf)
{
    QFrame* header = addHeader(QStringLiteral("overviewHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 8, 12);
    auto* cake = new QLabel(header);
    cake->setPixmap(dashboardIcon(DashboardIcon::Cake, Qt::white).pixmap(26, 26));
    row->addWidget(cake);
    title_ = headerTitle(QString(), header);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    row->addWidget(title_, 1);
    tune_ = headerButton(dashboardIcon(DashboardIcon::Settings, Qt::white), QStringLiteral("Zeitraum wählen"), header);
    row->addWidget(tune_);
    row->addWidget(addCloseButton(header));
    addBody();

    connect(tune_, &QToolButton::clicked, this, [this] {
        // Lives on the heap because open() returns at once, and deletes itself on closing. No
        // result is read here; a new range arrives through the listeners below.
        auto* sheet = new BirthdaySettingsSheet(container_, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    container_.listen(birthdayDateRangeProvider, this, [this] { updateTitle(); });
    container_.listen(birthdaysInRangeProvider, this, [this] { updateBody(); });
    // The first fill is explicit, so the dialog does not wait for a change. It needs the title
    // label and the body to exist already.
    updateTitle();
    updateBody();
}

QString BirthdayOverviewDialog::title() const
{
    return title_->text();
}

void BirthdayOverviewDialog::updateTitle()
{
    title_->setText(congrats::birthdayRangeTitle(container_.read(birthdayDateRangeProvider), filterKey_));
}

void BirthdayOverviewDialog::updateBody()
{
    const AsyncValue<BirthdaysByDate> value = container_.read(birthdaysInRangeProvider);
    // The value may be read only once this check has passed.
    if (!showPending(value))
        return;
    const BirthdaysByDate byDate = value.value();
    if (byDate.isEmpty()) {
        showEmpty(QStringLiteral("Keine Geburtstage im gewählten Zeitraum"));
        return;
    }
    // Carries both lists from the building step to the showing step, so they are always replaced
    // together.
    struct Built {
        QList<CongratsEntry> entries;
        QList<const MemberData*> people;
    };
    buildEntries(
        [byDate] {
            // A fixed German locale keeps the weekday names German whatever the system language
            // is.
            const QLocale german(QLocale::German, QLocale::Germany);
            Built built;
            for (auto it = byDate.cbegin(); it != byDate.cend(); ++it) {
                CongratsEntry heading;
                heading.kind = CongratsEntry::Kind::Heading;
                heading.heading = german.toString(it.key(), QStringLiteral("dddd, dd.MM.yyyy"));
                built.entries.append(heading);
                for (const MemberData& m : it.value()) {
                    CongratsEntry e;
                    // Counts people only, not headings: with a heading, two people, a heading and
                    // a third person, that third person is entry 4 but source 2.
                    e.source = int(built.people.size());
                    addPerson(e, m);
                    // Uses the year of the heading's date, not the current one, so a period
                    // running past New Year gives the right age: born 1980, listed under a day in
                    // 2031, gives 51.
                    if (m.birthDate)
                        e.lines.append(
                            { QStringLiteral("wird %1 Jahre alt").arg(it.key().year() - m.birthDate->date().year()),
                                CongratsEntry::LineStyle::Accent });
                    addContactActions(e, m);
                    e.actions.append(
                        { QStringLiteral("copy"), QStringLiteral("Nachricht kopieren"), DashboardIcon::Copy });
                    built.entries.append(e);
                    // Points into the shared data of byDate; the const iterators matter, as a
                    // detaching loop would leave the pointers on a different copy.
                    built.people.append(&m);
                }
            }
            return built;
        },
        [this, byDate](Built built) {
            // Keeps the data behind the pointers in people_ alive. shown_ must not be modified
            // while they are in use, since that could detach or move the members.
            shown_ = byDate;
            people_ = std::move(built.people);
            showEntries(std::move(built.entries));
        });
}

void BirthdayOverviewDialog::onAction(int source, const QString& key)
{
    if (source < 0 || source >= people_.size())
        return;
    // Copied, so a refresh that replaces people_ and shown_ during the action cannot pull the
    // member away.
    const MemberData member = *people_[source];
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
    if (source >= 0 && source < people_.size())
        openCard(*people_[source]);
}

} // namespace velun
