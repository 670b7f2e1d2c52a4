/*
 * Lets the user choose the jubilee period and two extra jubilee years, and passes them on only
 * when "Anwenden" is pressed. Chips and date boxes both work on one CongratsPeriod, whose change
 * signal leads to updateFields(), which marks the fitting chip. The year fields write their parsed
 * values into members and refresh the notes the same way. On applying, the period goes into its
 * provider at once, while the years are stored in the database first and the dependent providers
 * are invalidated afterwards.
 */
#include "presentation/dashboard/widgets/jubilee_settings_sheet.h"

#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/future_utils.h"
#include "core/utils/local_day.h"
#include "core/utils/stored_int.h"
#include "core/widgets/symbol_icon.h"
#include "data/database/app_database.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/settings_provider.h"
#include "presentation/dashboard/widgets/dashboard_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

namespace {

// The fixed colour of the "Alle ab Jahr" row, for its chart symbol and its note; the other row's
// note takes the sheet's own colour.
const QColor orange(0xF5, 0x7C, 0x00);

QLabel* boldLine(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The row comes back without a parent layout; the caller has to add it to one, which then owns it.
QHBoxLayout* iconLine(const QIcon& icon, const QString& text, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    auto* symbol = new QLabel(parent);
    symbol->setPixmap(icon.pixmap(20, 20));
    row->addWidget(symbol);
    row->addWidget(boldLine(text, parent), 1);
    return row;
}

// A whole number within [low, 99], else nothing; the field text stays as typed.
std::optional<int> yearIn(const QString& text, int low)
{
    // toInt() returns 0 on failure, and 0 is allowed when `low` is 0, so `ok` has to be checked
    // too. With `low` 1, " 10 " gives 10, while an empty text, "0", "abc" and "100" give nothing.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < low || n > 99)
        return std::nullopt;
    return n;
}

} // namespace

JubileeSettingsSheet::JubileeSettingsSheet(ProviderContainer& container, const QColor& color, QWidget* parent)
    : BottomSheet(parent)
    , container_(container)
    , color_(color)
{
    setWindowTitle(QStringLiteral("Jubilare Einstellungen"));
    // Read once, without listening: settings that arrive while the sheet is open do not overwrite
    // what is being typed. Without data loaded_ stays unset, the year fields are not built, and
    // apply() leaves the stored years alone.
    const AsyncValue<SettingsData> settings = container_.read(settingsProvider);
    if (settings.hasData()) {
        const SettingsData& s = settings.value();
        customYear_ = saturatedInt(s.jubileeCustomYear);
        showAllFromYear_ = saturatedInt(s.jubileeShowAllFromYear);
        loaded_ = true;
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(12);
    column->addWidget(makeGrabHandle(this));
    auto* heading = boldLine(QStringLiteral("Jubilare Einstellungen"), this);
    QFont hf = heading->font();
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    heading->setFont(hf);
    column->addWidget(heading);

    column->addLayout(iconLine(symbolIcon(Symbol::Calendar, color_), QStringLiteral("Zeitraum"), this));
    auto* chipRow = new QHBoxLayout;
    const int year = Clock::today().year();
    // The chips cover last year, this year and the next; in 2025 they read 2024, 2025 and 2026.
    // highlightedChip() reads the year back from this text, so it must remain a plain number.
    for (int y : {year - 1, year, year + 1}) {
        auto* chip = new QPushButton(QString::number(y), this);
        // Keeps a chip from becoming the dialog's default button, which Enter in a text field
        // would press.
        chip->setAutoDefault(false);
        makeChoiceChip(chip);
        // Only a chip that turns on sets the period. The one that turns off signals too, and
        // acting on it would bring back the year just left.
        connect(chip, &QPushButton::toggled, this, [this, y](bool on) {
            if (on)
                setQuickRange(y);
        });
        chipRow->addWidget(chip);
        chips_.append(chip);
    }
    chipRow->addStretch(1);
    column->addLayout(chipRow);

    const JubileeDateRange range = container_.read(jubileeDateRangeProvider);
    period_ = new CongratsPeriod(range.from.date(), range.to.date(), this, column);
    // Chips and date pickers both end up here, so the marked chip follows the period whichever way
    // it was changed.
    connect(period_, &CongratsPeriod::changed, this, [this] { updateFields(); });

    column->addLayout(iconLine(dashboardIcon(DashboardIcon::Cake, color_), QStringLiteral("Jubiläumsjahre"), this));
    auto* standard = new QLabel(QStringLiteral("Standard: 25, 40, 50, ab 60 alle 5 Jahre"), this);
    standard->setStyleSheet(QStringLiteral("color: grey; ") + AppTheme::fontSizeCss(12));
    column->addWidget(standard);

    if (loaded_) {
        // Builds one row and hands the new field and note back through the pointer references,
        // which lets both rows fill different members.
        const auto yearRow = [&](const QString& label, const QString& hint, const std::optional<int>& value,
                                 QLineEdit*& field, QLabel*& note, bool marked) {
            auto* row = new QHBoxLayout;
            if (marked) {
                auto* trend = new QLabel(this);
                trend->setPixmap(dashboardIcon(DashboardIcon::Chart, orange).pixmap(18, 18));
                row->addWidget(trend);
            }
            auto* caption = new QLabel(label, this);
            row->addWidget(caption);
            field = new QLineEdit(value ? QString::number(*value) : QString(), this);
            caption->setBuddy(field);
            field->setPlaceholderText(hint);
            // Only a hint for on-screen keyboards; other characters can still be typed, and
            // yearIn() sorts them out.
            field->setInputMethodHints(Qt::ImhDigitsOnly);
            field->setFixedWidth(72);
            row->addWidget(field);
            note = new QLabel(this);
            note->setTextFormat(Qt::PlainText);
            row->addWidget(note);
            row->addStretch(1);
            column->addLayout(row);
        };
        yearRow(QStringLiteral("Zusätzliches Jahr:"), QStringLiteral("z.B. 10"), customYear_, customField_, customNote_,
                false);
        yearRow(QStringLiteral("Alle ab Jahr:"), QStringLiteral("z.B. 60"), showAllFromYear_, showAllField_,
                showAllNote_, true);
        customNote_->setStyleSheet(QStringLiteral("color: %1; font-style: italic;").arg(color_.name()));
        showAllNote_->setStyleSheet(QStringLiteral("color: %1; font-style: italic;").arg(orange.name()));
        // Connected after the stored value was put into the field, so a stored number is not
        // parsed until the user edits it. An emptied or invalid field clears the year.
        connect(customField_, &QLineEdit::textChanged, this, [this](const QString& t) {
            customYear_ = yearIn(t, 1);
            updateFields();
        });
        connect(showAllField_, &QLineEdit::textChanged, this, [this](const QString& t) {
            // Allows 0 here, while the additional year above starts at 1.
            showAllFromYear_ = yearIn(t, 0);
            updateFields();
        });
    }

    apply_ = new QPushButton(symbolIcon(Symbol::Check, Qt::white), QStringLiteral("Anwenden"), this);
    apply_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 18px; padding: 8px; }")
                              .arg(color_.name()));
    column->addWidget(apply_);
    connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
    // Needs period_ and the chips, and has to run before the focus is set, because it is what
    // checks the chip that focusChosenChip() looks for.
    updateFields();
    focusChosenChip(chips_);
}

// A chip matches only its exact calendar year: 01.01.2025 to 31.12.2025 finds the chip 2025, while
// a period ending on 30.12.2025 finds none and gives null.
QPushButton* JubileeSettingsSheet::highlightedChip() const
{
    for (QPushButton* chip : chips_) {
        const int y = chip->text().toInt();
        if (period_->from() == QDate(y, 1, 1) && period_->to() == QDate(y, 12, 31))
            return chip;
    }
    return nullptr;
}

void JubileeSettingsSheet::setQuickRange(int year)
{
    period_->set(QDate(year, 1, 1), QDate(year, 12, 31));
}

void JubileeSettingsSheet::apply()
{
    // The days are passed on as starts of local days, so the end of the range is the beginning of
    // the last day, not its end.
    container_.notifier(jubileeDateRangeProvider).set(JubileeDateRange{startOfLocalDay(period_->from()), startOfLocalDay(period_->to())});
    if (!loaded_) {
        // The years were never shown, so nothing the user chose replaces the stored ones.
        container_.invalidate(yearlyJubileesProvider);
        accept();
        return;
    }
    SettingsCompanion values;
    values.jubileeCustomYear = customYear_ ? std::optional<qint64>(*customYear_) : std::optional<qint64>();
    values.jubileeShowAllFromYear = showAllFromYear_ ? std::optional<qint64>(*showAllFromYear_) : std::optional<qint64>();
    // Blocks a second press while the write is running; a failure enables the button again.
    apply_->setEnabled(false);
    // The callbacks run later, when the sheet may already be closed or gone. They therefore carry
    // the container's address and a QPointer, which turns null once the sheet is deleted.
    ProviderContainer* cells = &container_;
    const QPointer<JubileeSettingsSheet> self(this);
    onUiThread(container_.read(databaseProvider)->updateSettings(values))
        .then(uiContext(),
            whileAlive(this,
                [self, cells] {
                    // Invalidated only after the write has succeeded, so that a new read cannot
                    // pick up the old years.
                    cells->invalidate(settingsProvider);
                    cells->invalidate(yearlyJubileesProvider);
                    cells->invalidate(currentMonthJubileesProvider);
                    // A sheet the user has closed in the meantime is not accepted again.
                    if (self && self->isVisible())
                        self->accept();
                }))
        .onFailed(uiContext(), whileAlive(this, [self] {
            // The period is already applied; the sheet stays open for another try.
            if (self)
                self->apply_->setEnabled(true);
        }));
}

// Brings chips and notes in line with the period and the parsed years. It runs after each change
// and once at the end of the constructor.
void JubileeSettingsSheet::updateFields()
{
    QPushButton* active = highlightedChip();
    markChosenChip(chips_, active);
    QColor tint = color_;
    tint.setAlphaF(0.2);
    for (QPushButton* chip : chips_) {
        // Each chip is styled anew, so the one marked before loses its highlight. The fourth
        // argument fills both places of %4, text and border; 51 of 255 makes the background one
        // fifth opaque.
        chip->setStyleSheet(
            chip == active
                ? QStringLiteral("QPushButton { background: rgba(%1, %2, %3, 51); color: %4; font-weight: bold;"
                                 " border: 1px solid %4; border-radius: 14px; padding: 4px 12px; }")
                      .arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(color_.name())
                : congratsChipStyle);
    }
    // The notes exist only if the settings were loaded. They show the value as understood, not as
    // typed: 10 gives "10 J.", 60 in the other field "ab 60 jährlich", and an invalid entry leaves
    // the note empty.
    if (customNote_)
        customNote_->setText(customYear_ ? QString::number(*customYear_) + QStringLiteral(" J.") : QString());
    if (showAllNote_)
        showAllNote_->setText(showAllFromYear_ ? QStringLiteral("ab %1 jährlich").arg(*showAllFromYear_) : QString());
}

} // namespace velun
