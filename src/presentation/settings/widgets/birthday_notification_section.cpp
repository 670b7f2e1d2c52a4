/*
 * Runs the birthday reminder settings: a switch and a time for each of two modes, and a button for
 * a test notification. The state lives in og_, lf_ and enabledModes_, and refresh() copies it to
 * the widgets. User actions change the state, then call refresh() and save(); switching on first
 * waits for the permission answer. save() writes both modes, reschedules the reminders, refreshes
 * settingsProvider and emits saved(), in that order. setValues(), setModes() and setEnabledModes()
 * only refresh the display, so loading values does not write them back.
 */
#include "presentation/settings/widgets/birthday_notification_section.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/switch_tile.h"
#include "core/widgets/symbol_icon.h"
#include "data/database/app_database.h"
#include "domain/providers/dashboard_providers.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/notification_service.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor kAmber(0xFF, 0xB3, 0x00);
const QColor kGrey(0x75, 0x75, 0x75);

QString cardLabel(bool lf)
{
    return lf ? QStringLiteral("Wahlbetrieb (WB)") : QStringLiteral("Ortsgruppe (OG)");
}

// The whole trimmed text must be a number, not just its start: " 9 " gives 9, while "9h" gives the
// fallback. Negative and large numbers pass through unchanged.
int leadingNumber(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

BirthdayNotificationSection::BirthdayNotificationSection(ProviderContainer& container, const QColor& accent,
    QWidget* parent)
    : SettingsSection(symbolIcon(Symbol::Notes, kAmber), QStringLiteral("Geburtstags-Benachrichtigungen"), {}, accent,
        parent)
    , container_(container)
    , accent_(accent)
{
    QVBoxLayout* rows = bodyLayout();
    auto* note = new QLabel(QStringLiteral("Erhalten Sie eine Benachrichtigung, wenn Mitglieder Geburtstag haben."), body());
    note->setWordWrap(true);
    rows->addWidget(note);
    ogCard_ = buildCard(false);
    lfCard_ = buildCard(true);
    rows->addWidget(ogCard_);
    rows->addWidget(lfCard_);
    test_ = new QPushButton(QStringLiteral("Test-Benachrichtigung senden"), body());
    test_->setProperty("variant", QStringLiteral("outlined"));
    connect(test_, &QPushButton::clicked, this, &BirthdayNotificationSection::sendTestNotification);
    rows->addWidget(test_, 0, Qt::AlignLeft);
    // Must come last, because refresh() uses both cards, the widgets inside them and the test
    // button without checking for null.
    refresh();
}

// Builds the card of one mode and stores its switch, time row and time button in that mode's
// members. The card itself is only returned; the constructor stores it. Both handlers capture lf
// by value, so each card keeps acting on its own mode.
QWidget* BirthdayNotificationSection::buildCard(bool lf)
{
    auto* card = new QFrame(body());
    card->setProperty("variant", QStringLiteral("card"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 8);
    auto* tile = new SwitchTile(cardLabel(lf) + QStringLiteral(" aktivieren"), {}, card);
    tile->setAccentColor(accent_);
    column->addWidget(tile);
    // Only a change by the user writes; refresh() sets the switch with its signals blocked.
    connect(tile, &SwitchTile::toggled, this, [this, lf](bool on) { toggleBirthdayNotifications(lf, on); });
    auto* timeRow = new QWidget(card);
    auto* row = new QHBoxLayout(timeRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto* clock = new QLabel(timeRow);
    clock->setPixmap(symbolIcon(Symbol::Update, accent_).pixmap(20, 20));
    row->addWidget(clock);
    row->addWidget(new QLabel(QStringLiteral("Benachrichtigungszeit"), timeRow), 1);
    auto* time = new QPushButton(timeRow);
    time->setProperty("variant", QStringLiteral("text"));
    connect(time, &QPushButton::clicked, this, [this, lf] { pickBirthdayNotificationTime(lf); });
    row->addWidget(time);
    column->addWidget(timeRow);
    (lf ? lfSwitch_ : ogSwitch_) = tile;
    (lf ? lfTimeRow_ : ogTimeRow_) = timeRow;
    (lf ? lfTime_ : ogTime_) = time;
    return card;
}

BirthdayNotificationSection::Mode BirthdayNotificationSection::readStored(bool on, const QString& time)
{
    // Hour and minute fall back separately: "x:15" becomes 8:15. Parts after the second are
    // ignored, so "18:30:45" becomes 18:30.
    const QStringList parts = time.split(QLatin1Char(':'));
    Mode m;
    m.on = on;
    m.hour = leadingNumber(parts.value(0), 8);
    m.minute = parts.size() >= 2 ? leadingNumber(parts.value(1), 0) : 0;
    return m;
}

QString BirthdayNotificationSection::writeTime(int hour, int minute)
{
    // Pads to two digits, so 7 and 5 give "07:05". A stored "9" is therefore written back as
    // "09:00" at the next save.
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

void BirthdayNotificationSection::setValues(const SettingsData& row)
{
    og_ = readStored(row.birthdayNotificationsEnabled, row.birthdayNotificationTime);
    lf_ = readStored(row.birthdayNotificationsEnabledWb, row.birthdayNotificationTimeWb);
    enabledModes_ = row.enabledModes;
    // Called once all three values are in place, so that the display does not mix old and new
    // settings.
    refresh();
}

// Leaves the enabled modes as they are, so the same cards stay visible.
void BirthdayNotificationSection::setModes(const Mode& og, const Mode& lf)
{
    og_ = og;
    lf_ = lf;
    refresh();
}

void BirthdayNotificationSection::setEnabledModes(const QString& enabledModes)
{
    enabledModes_ = enabledModes;
    refresh();
}

bool BirthdayNotificationSection::ogAvailable() const
{
    // Tests for the one value that excludes this mode. Both cards therefore show for "both" and
    // also for a string that is not known here.
    return enabledModes_ != QLatin1String("lf_only");
}

bool BirthdayNotificationSection::lfAvailable() const
{
    return enabledModes_ != QLatin1String("og_only");
}

// Gives the subtitle text, counting only modes that are available and on. With both on at 8:00 and
// 9:30 it is "Aktiv: OG 08:00 · WB 09:30"; under "og_only" the second part drops out, and with
// nothing left it is "Deaktiviert".
QString BirthdayNotificationSection::summary() const
{
    QStringList parts;
    if (ogAvailable() && og_.on)
        parts << QStringLiteral("OG ") + writeTime(og_.hour, og_.minute);
    if (lfAvailable() && lf_.on)
        parts << QStringLiteral("WB ") + writeTime(lf_.hour, lf_.minute);
    return parts.isEmpty() ? QStringLiteral("Deaktiviert") : QStringLiteral("Aktiv: ") + parts.join(QStringLiteral(" · "));
}

void BirthdayNotificationSection::refresh()
{
    for (const bool lf : { false, true }) {
        const Mode& m = mode(lf);
        SwitchTile* tile = switchTile(lf);
        // Without the blocker, setChecked() could emit toggled and lead back into
        // toggleBirthdayNotifications(), which would ask for permission or save although the user
        // did nothing. It lasts until the end of this pass of the loop.
        const QSignalBlocker quiet(tile->toggle());
        tile->setChecked(m.on);
        tile->subtitleLabel()->setText(m.on ? QStringLiteral("Tägliche Geburtstags-Benachrichtigungen (") + cardLabel(lf)
                + QLatin1Char(')')
                                            : QStringLiteral("Keine Benachrichtigungen"));
        (lf ? lfTimeRow_ : ogTimeRow_)->setVisible(m.on);
        // Set even while the row is hidden, so the time is right as soon as the row appears.
        timeButton(lf)->setText(writeTime(m.hour, m.minute));
    }
    ogCard_->setVisible(ogAvailable());
    lfCard_->setVisible(lfAvailable());
    const bool anyOn = og_.on || lf_.on; // also the switch of a hidden mode
    test_->setVisible(anyOn);
    setSubtitle(summary());
    subtitleLabel()->setStyleSheet(QStringLiteral("color: %1;").arg((anyOn ? accent_ : kGrey).name()));
}

void BirthdayNotificationSection::fail(const QString& text)
{
    SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + text);
}

void BirthdayNotificationSection::toggleBirthdayNotifications(bool lf, bool on)
{
    Mode& m = lf ? lf_ : og_;
    // Switching off needs no permission, so state, display and database follow at once.
    if (!on) {
        m.on = false;
        refresh();
        save();
        return;
    }
    refresh(); // the switch stays off until permission is granted
    std::shared_ptr<NotificationService> service;
    try {
        service = container_.read(notificationServiceProvider);
    } catch (const std::exception& e) {
        fail(errorText(e));
        return;
    }
    // The answer may come after this method has returned. The callback therefore captures lf by
    // value and picks the mode again, instead of keeping the local reference m.
    whenDone(
        service->requestPermissions(), this,
        [this, lf](bool granted) {
            // The state has not been touched yet, so a refusal needs no undo and nothing is saved.
            if (!granted) {
                SnackBarUtils::showWarningSnackBar(this, QStringLiteral("Benachrichtigungs-Berechtigung wurde verweigert"));
                return;
            }
            (lf ? lf_ : og_).on = true;
            refresh();
            save();
        },
        [this](const QString& text) { fail(text); });
}

void BirthdayNotificationSection::setNotificationTime(bool lf, const QTime& time)
{
    // An invalid QTime reports -1 for hour and minute, which would otherwise end up in the stored
    // text.
    if (!time.isValid())
        return;
    Mode& m = lf ? lf_ : og_;
    m.hour = time.hour();
    m.minute = time.minute();
    refresh();
    save();
}

void BirthdayNotificationSection::pickBirthdayNotificationTime(bool lf)
{
    // open() below returns at once, so the dialog must live on the heap; the attribute deletes it
    // when it closes.
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Benachrichtigungszeit"));
    auto* column = new QVBoxLayout(dialog);
    // readStored() does not limit its numbers, and QTime is invalid outside its range. A stored
    // "25:70" therefore opens as 23:59.
    auto* edit = new QTimeEdit(QTime(qBound(0, mode(lf).hour, 23), qBound(0, mode(lf).minute, 59)), dialog);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    column->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Only Ok leads here; Cancel leaves the time as it was. The edit is a child of the dialog and
    // still exists when accepted is emitted.
    connect(dialog, &QDialog::accepted, this, [this, lf, edit] { setNotificationTime(lf, edit->time()); });
    dialog->open();
}

// Writes the state of both modes even if only one changed, including a mode whose card is hidden.
// The callers have updated og_ or lf_ before, since the values are taken from there.
void BirthdayNotificationSection::save()
{
    SettingsCompanion values;
    values.birthdayNotificationsEnabled = og_.on;
    values.birthdayNotificationTime = writeTime(og_.hour, og_.minute);
    values.birthdayNotificationsEnabledWb = lf_.on;
    values.birthdayNotificationTimeWb = writeTime(lf_.hour, lf_.minute);
    // Both objects are fetched before anything is written, so the row stays untouched if either
    // provider throws.
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<NotificationService> service;
    try {
        db = container_.read(databaseProvider);
        service = container_.read(notificationServiceProvider);
    } catch (const std::exception& e) {
        fail(errorText(e));
        return;
    }
    // Serves both steps below. An error in either one ends the chain, so saved() is emitted only
    // after both have succeeded.
    const auto failed = [this](const QString& text) { fail(text); };
    whenDone(
        db->updateSettings(values), this,
        [this, service, failed] {
            // Started only after the write has succeeded. The call is given no values, so whatever
            // it reads from the row must already be there.
            whenDone(
                service->scheduleBirthdayNotifications(), this,
                [this] {
                    // Comes before saved(), so the provider has been told to refresh by the time
                    // listeners react to the signal.
                    container_.refresh(settingsProvider);
                    Q_EMIT saved();
                },
                failed);
        },
        failed);
}

// Works independently of the stored switches and times and writes nothing; it only asks the
// service to show a notification.
void BirthdayNotificationSection::sendTestNotification()
{
    std::shared_ptr<NotificationService> service;
    try {
        service = container_.read(notificationServiceProvider);
    } catch (const std::exception& e) {
        fail(errorText(e));
        return;
    }
    whenDone(
        service->showTestNotification(), this,
        [this](bool shown) {
            // A false result is reported as missing permission, while errors take the separate
            // failure path below.
            if (!shown) {
                SnackBarUtils::showWarningSnackBar(this, QStringLiteral("Benachrichtigungs-Berechtigung wurde verweigert"));
                return;
            }
            // The page's own message, on its accent colour.
            if (SnackBarHost* host = SnackBarHost::forContext(this)) {
                // If no host is found, only this confirmation is dropped; the notification has
                // already been shown.
                SnackBarRequest request;
                request.text = QStringLiteral("Test-Benachrichtigung gesendet");
                request.background = accent_;
                host->enqueue(request);
            }
        },
        [this](const QString& text) { fail(text); });
}

} // namespace velun
