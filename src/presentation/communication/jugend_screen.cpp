/*
 * Selects the members whose birth date puts them below an age limit on a reference date, and
 * builds the two fields that set both values. The constructor fills stichtag_ and maxAge_ before
 * init(), because the panel takes its first texts from them. Typing an age or picking a date
 * changes one of them and then calls rebuild(); inGroup() and groupRuleKey() read the pair, so the
 * list follows. A typed age stays within this screen until saveMaxAge() limits it and writes it to
 * the settings of the active mode.
 */
#include "presentation/communication/jugend_screen.h"

#include "core/theme/app_theme.h"

#include "core/errors/app_exception.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/youth_service.h"
#include "presentation/dashboard/widgets/dashboard_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor pink(0xC2, 0x18, 0x5B);

// The stored maximum age of the mode as the settings cell holds it now; the mode's default
// while the settings are not loaded.
int openingMaxAge(ProviderContainer& container)
{
    const AsyncValue<int> stored = container.read(youthMaxAgeProvider);
    return stored.hasData() ? stored.value() : YouthService::defaultMaxAge(container.read(activeViewProvider));
}

// Creates a box that takes over the field, so a caller can make the field without a parent, as
// buildPanelTop() does. An empty helper adds no label at all.
QWidget* captioned(const QString& caption, QWidget* field, const QString& helper, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto* label = new QLabel(caption, box);
    label->setStyleSheet(QStringLiteral("color: %1; ").arg(AppTheme::current().ink(QColor(0x616161)).name()) + AppTheme::fontSizeCss(11));
    col->addWidget(label);
    field->setParent(box);
    col->addWidget(field);
    if (!helper.isEmpty()) {
        auto* help = new QLabel(helper, box);
        help->setStyleSheet(QStringLiteral("color: %1; ").arg(AppTheme::current().mutedText.name()) + AppTheme::fontSizeCss(11));
        col->addWidget(help);
    }
    // Fields with and without a helper line start at the same height.
    col->addStretch(1);
    return box;
}

} // namespace

// init() reaches virtual methods of this class such as title() and controls(), which the base
// constructor could not call, so it runs here once both members hold their values.
JugendScreen::JugendScreen(ProviderContainer& container, QWidget* parent)
    : AppBarGroupScreen(container, pink, QColor(0xF4, 0x8F, 0xB1), parent)
    , stichtag_(QDateTime::currentDateTime())
    , maxAge_(openingMaxAge(container))
{
    addButtons();
    init();
}

QString JugendScreen::title(bool lf) const
{
    return lf ? QStringLiteral("WB Jugend") : QStringLiteral("Jugend");
}

// The label is also the key under which GroupScreen stores a choice and its widget, so labels must
// stay unique and match the text passed to setChoice(). "Fehlende Daten" is tied to no single
// member field, hence the nullptr.
QList<ChoiceControl> JugendScreen::controls() const
{
    return {
        { QStringLiteral("Ortsgruppe"), ChoiceKind::single, &MemberData::ogName, QStringLiteral("Alle Ortsgruppen"),
            false, true },
        { QStringLiteral("Berufsgruppe"), ChoiceKind::occupation, &MemberData::activity,
            QStringLiteral("Alle Berufsgruppen"), true, true },
        { QStringLiteral("Unternehmen"), ChoiceKind::single, &MemberData::company1, QStringLiteral("Alle Unternehmen"),
            true, false },
        { QStringLiteral("Betrieb"), ChoiceKind::single, &MemberData::location1, QStringLiteral("Alle Betriebe"), true,
            false },
        { QStringLiteral("Wahlbetrieb"), ChoiceKind::single, &MemberData::preferredLocation,
            QStringLiteral("Alle Wahlbetriebe"), true, false },
        { QStringLiteral("Geschlecht"), ChoiceKind::multi, &MemberData::gender, QString(), true, true },
        { QStringLiteral("Beitragsgruppe"), ChoiceKind::multi, &MemberData::contributionGroup, QString(), true, true },
        { QStringLiteral("Fehlende Daten"), ChoiceKind::missing, nullptr, QString(), true, true },
    };
}

// A member without a birth date is left out. The limit itself is excluded: with maxAge_ 27, age 26
// on the reference date is in and 27 is out.
bool JugendScreen::inGroup(const MemberData& m) const
{
    return m.birthDate && YouthService::ageAt(m.birthDate->date(), stichtag_.date()) < maxAge_;
}

// Must contain everything inGroup() depends on besides the member, for example "27@2025-03-01".
// The time of day is left out because inGroup() compares dates only.
QString JugendScreen::groupRuleKey() const
{
    return QString::number(maxAge_) + u'@' + stichtag_.date().toString(Qt::ISODate);
}

QString JugendScreen::countText(qsizetype count) const
{
    return QString::number(count) + QStringLiteral(" Jugendmitglieder");
}

QString JugendScreen::infoDescription() const
{
    return QStringLiteral("Mitglieder unter ") + QString::number(maxAge_) + QStringLiteral(" Jahre am Stichtag ")
        + formatDate(stichtag_) + u'.';
}

// Takes an optional so that a missing birth date can be passed directly. MM has to stay in
// capitals, since mm means minutes in Qt.
QString JugendScreen::formatDate(const std::optional<QDateTime>& date)
{
    return date ? date->toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("Unbekannt");
}

void JugendScreen::buildPanelTop(QVBoxLayout* panel)
{
    QWidget* host = panel->parentWidget();
    auto* row = new QHBoxLayout;
    row->setSpacing(12);

    stichtagField_ = new QPushButton(symbolIcon(Symbol::Calendar, pink), formatDate(stichtag_));
    stichtagField_->setAccessibleName(dateButtonName(QStringLiteral("Stichtag"), stichtag_.date()));
    // Looks like the text fields beside it, not like an action button.
    stichtagField_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 8px; border: 1px solid %1;"
                                                 " border-radius: 4px; background-color: white; color: black; }")
                                      .arg(frame().accentLight.name()));
    connect(stichtagField_, &QPushButton::clicked, this, [this] { pickStichtag(); });
    row->addWidget(captioned(QStringLiteral("Stichtag"), stichtagField_, QString(), host), 1);

    ageField_ = new QLineEdit(QString::number(maxAge_));
    ageField_->setAccessibleName(QStringLiteral("Alter (unter)"));
    // Lets through an empty field and any number from 0 to 99, so that "2" can stand as a step
    // towards "27". The allowed range is applied only in saveMaxAge().
    ageField_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,2}")), ageField_));
    ageField_->setMaxLength(2);
    ageField_->setInputMethodHints(Qt::ImhDigitsOnly);
    // textEdited reports typing only, so the setText() in saveMaxAge() does not come back here.
    // Each valid step filters at once: typing "25" into an empty field selects below 2 first, then
    // below 25.
    connect(ageField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        // An empty field keeps the age in force.
        if (ok && value != maxAge_) {
            maxAge_ = value;
            rebuild();
        }
    });
    row->addWidget(captioned(QStringLiteral("Alter (unter)"), ageField_, QStringLiteral("14–30"), host), 1);

    saveButton_ = new QToolButton(host);
    saveButton_->setIcon(symbolIcon(Symbol::Save, Qt::white));
    saveButton_->setIconSize(QSize(22, 22));
    saveButton_->setToolTip(QStringLiteral("Alter speichern"));
    saveButton_->setAccessibleName(QStringLiteral("Alter speichern"));
    saveButton_->setStyleSheet(QStringLiteral("QToolButton { background-color: %1; border-radius: 8px; padding: 8px; }")
                                   .arg(pink.name()));
    connect(saveButton_, &QToolButton::clicked, this, [this] { saveMaxAge(); });
    row->addWidget(saveButton_, 0, Qt::AlignVCenter);
    panel->addLayout(row);
}

// Replaces the day and keeps the time. stichtag_ has to change first, as both button texts and the
// group rule are derived from it. The button must exist, so this can run only after the panel is
// built.
void JugendScreen::setStichtag(const QDate& date)
{
    stichtag_ = QDateTime(date, stichtag_.time());
    stichtagField_->setText(formatDate(stichtag_));
    stichtagField_->setAccessibleName(dateButtonName(QStringLiteral("Stichtag"), stichtag_.date()));
    rebuild();
}

// Returns before a date is chosen; the answer arrives later in the continuation. Without a date
// the reference date and the list stay as they are.
void JugendScreen::pickStichtag()
{
    DatePickerDialog::pick(
        this, stichtag_.date(), QDate(1900, 1, 1), QDate(2100, 1, 1), QStringLiteral("Stichtag wählen"))
        .then(uiContext(), whileAlive(this, [this](const std::optional<QDate>& date) {
            if (date)
                setStichtag(*date);
        }));
}

// Stores the age in force, not the field's text, so saving with an emptied field writes the last
// valid number and puts it back into the field.
void JugendScreen::saveMaxAge()
{
    const bool lf = container().read(activeViewProvider) == u"lf";
    // A number outside the bounds becomes the nearer bound. maxAge_ itself keeps the typed value
    // until the write has succeeded, so a failed write leaves the list and the field unchanged.
    const int value = std::clamp(maxAge_, YouthService::minMaxAge, YouthService::maxMaxAge);
    SettingsCompanion values;
    if (lf)
        values.youthMaxAgeLf = qint64(value);
    else
        values.youthMaxAgeOg = qint64(value);
    QFuture<void> write;
    // Catches what is thrown while the write is being started; a failure during the write arrives
    // through onFailed() below.
    try {
        write = container().read(databaseProvider)->updateSettings(values);
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    onUiThread(write)
        .then(uiContext(),
            whileAlive(this,
                [this, value] {
                    // Refreshed so that readers of the settings see the new age, among them the
                    // next screen's openingMaxAge().
                    container().refresh(settingsProvider);
                    // The limited number may differ from the typed one, so the rule, the field and
                    // the list are all brought to it.
                    maxAge_ = value;
                    ageField_->setText(QString::number(value));
                    rebuild();
                    SnackBarUtils::showSuccessSnackBar(
                        this, QStringLiteral("Jugend-Alter gespeichert (unter ") + QString::number(value) + u')');
                }))
        .onFailed(uiContext(), whileAlive(this, [this](const std::exception& e) { showError(e); }));
}

// The age is taken at the reference date, as in inGroup(), so card and selection agree even when
// that date is not today. The last string words the same facts as a phrase, with "geboren am" in
// place of the dot.
std::optional<GroupCardLine> JugendScreen::detailLine(const MemberData& m) const
{
    const QIcon cake = dashboardIcon(DashboardIcon::Cake, AppTheme::current().mutedText);
    if (!m.birthDate)
        return GroupCardLine { QStringLiteral("Geburtsdatum unbekannt"), GroupCardLine::Style::secondary, cake };
    const QString born = formatDate(m.birthDate);
    const QString age = QString::number(YouthService::ageAt(m.birthDate->date(), stichtag_.date())) + QStringLiteral(" Jahre");
    return GroupCardLine { born + QStringLiteral(" · ") + age, GroupCardLine::Style::secondary, cake, {},
        QStringLiteral("geboren am ") + born + QStringLiteral(", ") + age };
}

// The label carries the age in force, saved or not, for example "unter27"; the mode changes only
// the title.
std::optional<GroupScreen::ExportHandOver> JugendScreen::exportHandOver(bool lf) const
{
    return ExportHandOver { QStringLiteral("jugend"), lf ? QStringLiteral("WB Jugend Export") : QStringLiteral("Jugend Export"),
        { QStringLiteral("unter") + QString::number(maxAge_) } };
}

} // namespace velun
