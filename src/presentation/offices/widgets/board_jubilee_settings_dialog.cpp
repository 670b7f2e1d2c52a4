/*
 * Edits the settings for board jubilees: whether they are shown, how many days ahead, and which
 * extra years count. The constructor fills the fields once from the loaded settings, and save()
 * writes them to the database. On success it refreshes settingsProvider, closes the dialog and
 * confirms on the screen behind it. On failure the dialog stays open with the input intact.
 */
#include "presentation/offices/widgets/board_jubilee_settings_dialog.h"

#include "core/theme/app_theme.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/switch_tile.h"
#include "data/database/app_database.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/settings_provider.h"
#include "presentation/offices/widgets/office_symbols.h"
#include "presentation/offices/widgets/office_ui.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

BoardJubileeSettingsDialog::BoardJubileeSettingsDialog(ProviderContainer& container, QWidget* screen, QWidget* parent)
    : QDialog(parent)
    , container_(container)
    , screen_(screen)
{
    setObjectName(QStringLiteral("boardJubileeSettingsDialog"));
    setMinimumWidth(440);
    auto* column = addDialogFrame(
        this, QStringLiteral("Vorstandsjubiläen"), officeSymbolIcon(OfficeSymbol::Medal, AppTheme::current().onSurface));
    column->addWidget(office_ui::greyLabel(
        QStringLiteral("10 und 20 Jahre Vorstands-/Fraktionszugehörigkeit werden erkannt (Anzeige oben in der Liste + "
                       "Badge auf der Karte). Weitere Jahre optional."),
        this, true));
    switch_ = new SwitchTile(QStringLiteral("Vorstandsjubiläen anzeigen"), QString(), this);
    switch_->subtitleLabel()->hide();
    column->addWidget(switch_);
    auto* leadLabel = new QLabel(QStringLiteral("Erinnerung ab (Tagen vorher)"), this);
    column->addWidget(leadLabel);
    lead_ = new QLineEdit(this);
    leadLabel->setBuddy(lead_);
    // This is only a hint for on-screen keyboards and does not stop other characters, which is why
    // leadDaysFromText() has to cope with any text.
    lead_->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(lead_);
    auto* yearsLabel = new QLabel(QStringLiteral("Weitere Jubiläumsjahre (kommagetrennt)"), this);
    column->addWidget(yearsLabel);
    years_ = new QLineEdit(this);
    yearsLabel->setBuddy(years_);
    years_->setPlaceholderText(QStringLiteral("z. B. 5, 25, 30"));
    column->addWidget(years_);
    column->addWidget(office_ui::greyLabel(QStringLiteral("10 und 20 sind immer aktiv"), this, true));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a QDialog are auto-default, so Enter could land on the first one. Taking
    // Cancel out leaves Enter to Save.
    cancel->setAutoDefault(false);
    save_ = new QPushButton(QStringLiteral("Speichern"), this);
    buttons->addWidget(cancel);
    buttons->addWidget(save_);
    column->addLayout(buttons);

    // Read once without listening, so a later change of the settings does not overwrite what is
    // being typed. If they are not loaded yet, the lead time starts at 30, the same value
    // leadDaysFromText() falls back to.
    const AsyncValue<SettingsData> settings = container_.read(settingsProvider);
    if (settings.hasValue()) {
        switch_->setChecked(settings.value().boardJubileeEnabled);
        lead_->setText(QString::number(settings.value().boardJubileeLeadDays));
        years_->setText(settings.value().boardJubileeCustomYears.value_or(QString()));
    } else {
        lead_->setText(QStringLiteral("30"));
    }
    auto follow = [this](bool on) {
        lead_->setEnabled(on);
        years_->setEnabled(on);
    };
    // Called by hand because the switch was set before the signal was connected. Otherwise the
    // fields would stay enabled below a switch that is off.
    follow(switch_->isChecked());
    connect(switch_, &SwitchTile::toggled, this, follow);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &BoardJubileeSettingsDialog::save);
}

// Turns any text into a lead time from 0 to 3650 days. " 14 " gives 14, "-5" gives 0 and "9999"
// gives 3650. Empty text, letters and numbers too large for 64 bits fail to parse and give 30.
int BoardJubileeSettingsDialog::leadDaysFromText(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok)
        return 30;
    return int(std::clamp<qlonglong>(n, 0, 3650));
}

void BoardJubileeSettingsDialog::save()
{
    SettingsCompanion values;
    values.boardJubileeEnabled = switch_->isChecked();
    // Lead time and years are saved even when the switch is off, since disabled fields still hold
    // their text. Turning the feature on again thus brings the old values back.
    values.boardJubileeLeadDays = qint64(leadDaysFromText(lead_->text()));
    const QString years = years_->text().trimmed();
    // A blank field is passed as no value, not as an empty string. The list itself is handed over
    // as typed, without checking the numbers.
    values.boardJubileeCustomYears = years.isEmpty() ? std::nullopt : std::optional<QString>(years);
    // The save finishes later, and the screen may be gone by then. QPointer turns null in that
    // case and the message is skipped.
    QPointer<QWidget> screen = screen_;
    ProviderContainer& container = container_;
    whenDone(
        container_.read(databaseProvider)->updateSettings(values), this,
        [this, screen, &container] {
            container.refresh(settingsProvider);
            accept();
            if (screen)
                SnackBarUtils::showSuccessSnackBar(screen, QStringLiteral("Vorstandsjubiläen gespeichert"));
        },
        [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
}

QFuture<void> showBoardJubileeSettingsDialog(ProviderContainer& container, QWidget* screen)
{
    auto* dialog = new BoardJubileeSettingsDialog(container, screen, screen);
    // The future reports only that the dialog has closed. Saving and cancelling give the same
    // result, so callers cannot tell them apart from it.
    return dialogFuture<bool>(dialog, [](int) { return true; }, true).then([](bool) {});
}

} // namespace velun
