/*
 * Shows the jubilees of the chosen period as a list under month headings, with a header for the
 * period, the settings and the export. Two listeners on the container drive it: a changed date
 * range rewrites the header line, and a changed jubilee list rebuilds the body. The body is first
 * turned into entries that carry an index into the people list, then shown together with that
 * list. Actions and taps come back with this index and are looked up in people_, so entries and
 * list have to be replaced together.
 */
#include "presentation/dashboard/widgets/jubilee_list_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/dashboard_providers.h"
#include "presentation/dashboard/congrats_actions.h"
#include "presentation/dashboard/widgets/congrats_list.h"
#include "presentation/dashboard/widgets/jubilee_settings_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

const QString dayFormat = QStringLiteral("dd.MM.yyyy");

} // namespace

// The order matters: header, range label and body are built before the listeners are set and the
// first updates run, since updateRange() writes into range_ and updateBody() fills the body.
JubileeListDialog::JubileeListDialog(ProviderContainer& container, const QColor& color, QWidget* parent)
    : CongratsListDialog(container, color, QStringLiteral("Jubilare"), parent)
{
    QFrame* header = addHeader(QStringLiteral("jubileeHeader"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 12, 8, 12);
    auto* row = new QHBoxLayout;
    row->addWidget(headerTitle(QStringLiteral("Jubilare"), header), 1);
    settings_ = headerButton(dashboardIcon(DashboardIcon::Settings, Qt::white), QStringLiteral("Einstellungen"), header);
    export_ = headerButton(symbolIcon(Symbol::Download, Qt::white), QStringLiteral("Exportieren"), header);
    row->addWidget(settings_);
    row->addWidget(export_);
    row->addWidget(addCloseButton(header));
    headerColumn->addLayout(row);
    range_ = new QLabel(header);
    range_->setTextFormat(Qt::PlainText);
    range_->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 200); ") + AppTheme::fontSizeCss(12));
    headerColumn->addWidget(range_);
    addBody();

    connect(settings_, &QToolButton::clicked, this, [this] {
        // The sheet is opened without blocking and frees itself on closing. Its choices return
        // through the container, where the listeners below pick them up, so no result is read
        // here.
        auto* sheet = new JubileeSettingsSheet(container_, color_, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    });
    connect(export_, &QToolButton::clicked, this, [this] {
        // Both are copied to locals before close(), so the export does not touch a member of a
        // dialog that has been closed.
        QWidget* screen = screen_;
        ProviderContainer& container = container_;
        close();
        congrats::exportJubilees(screen, container);
    });
    container_.listen(jubileeDateRangeProvider, this, [this] { updateRange(); });
    container_.listen(yearlyJubileesProvider, this, [this] { updateBody(); });
    // The first fill is done by hand; the listeners above serve later changes.
    updateRange();
    updateBody();
}

QString JubileeListDialog::rangeText() const
{
    return range_->text();
}

void JubileeListDialog::updateRange()
{
    const JubileeDateRange range = container_.read(jubileeDateRangeProvider);
    range_->setText(congrats::jubileeRangeText(range.from, range.to));
}

void JubileeListDialog::updateBody()
{
    const AsyncValue<QList<JubileeMember>> value = container_.read(yearlyJubileesProvider);
    // The value is only read below once showPending() has let it through; until then people_ keeps
    // its former list.
    if (!showPending(value))
        return;
    const QList<JubileeMember> people = value.value();
    if (people.isEmpty()) {
        // No entries are built on this path, so the old people are dropped here. An index left
        // over from an earlier list then fails the range check in onAction() and onPerson().
        people_ = people;
        showEmpty(QStringLiteral("Keine Jubilare im gewählten Zeitraum"));
        return;
    }
    // The first function turns a copy of the list into entries without touching the dialog; the
    // second receives the entries and shows them. Both capture the same list, so the indices in
    // the entries fit it even if the provider changes in between.
    buildEntries(
        [people] {
            // Groups by month alone, in the order of their first entry.
            QList<int> months;
            // The map sorts by month number, so `months` keeps the order of appearance beside it.
            // A list running from November to February gives 11, 12, 1, 2, where the map alone
            // would give 1, 2, 11, 12. Equal months of different years share one group.
            QMap<int, QList<int>> byMonth;
            for (int i = 0; i < people.size(); ++i) {
                const int month = people[i].date.date().month();
                if (!byMonth.contains(month))
                    months.append(month);
                byMonth[month].append(i);
            }
            const QLocale german(QLocale::German, QLocale::Germany);
            QList<CongratsEntry> entries;
            for (int month : months) {
                CongratsEntry heading;
                heading.kind = CongratsEntry::Kind::Heading;
                // Only the month's name is printed; the year 2000 and the day 1 just make a valid
                // date.
                heading.heading = german.toString(QDate(2000, month, 1), QStringLiteral("MMMM"));
                entries.append(heading);
                for (int i : byMonth[month]) {
                    const JubileeMember& j = people[i];
                    const MemberData& m = j.member;
                    CongratsEntry e;
                    // The index into `people`, not the position among the entries, which the
                    // headings shift.
                    e.source = i;
                    addPerson(e, m);
                    // Optional details get a line only when present, so no empty line or bare
                    // caption appears.
                    if (m.activity && !m.activity->isEmpty())
                        e.lines.append({ *m.activity, CongratsEntry::LineStyle::Small });
                    e.lines.append({ QString::number(j.years) + QStringLiteral(" Jahre Mitgliedschaft"),
                        CongratsEntry::LineStyle::Accent });
                    e.lines.append({ QStringLiteral("Jubiläum am ") + j.date.date().toString(dayFormat),
                        CongratsEntry::LineStyle::Plain });
                    if (m.entryDate)
                        e.lines.append({ QStringLiteral("Eintritt ") + m.entryDate->date().toString(dayFormat),
                            CongratsEntry::LineStyle::Plain });
                    addContactActions(e, m);
                    entries.append(e);
                }
            }
            return entries;
        },
        [this, people](QList<CongratsEntry> entries) {
            // Stored in the same step as the entries are shown, which keeps each `source` index
            // valid.
            people_ = people;
            showEntries(std::move(entries));
        });
}

// `source` is the index set in updateBody(). One outside the current list is ignored, and so is an
// unknown key.
void JubileeListDialog::onAction(int source, const QString& key)
{
    if (source < 0 || source >= people_.size())
        return;
    // A copy, not a reference, so the person stays valid even if people_ is replaced while the
    // action runs.
    const JubileeMember j = people_[source];
    if (key == u"call")
        congrats::call(screen_, j.member);
    else if (key == u"message")
        congrats::sendJubileeMessage(screen_, container_, j);
    else if (key == u"email")
        congrats::sendPlainEmail(screen_, j.member);
}

// Uses the same index and the same range check as onAction().
void JubileeListDialog::onPerson(int source)
{
    if (source >= 0 && source < people_.size())
        openCard(people_[source].member);
}

} // namespace velun
