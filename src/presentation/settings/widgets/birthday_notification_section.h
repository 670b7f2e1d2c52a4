#pragma once

#include "presentation/settings/widgets/settings_section.h"

#include <QTime>

#include <functional>

class QLabel;
class QPushButton;

namespace velun {

class ProviderContainer;
class SwitchTile;
struct SettingsData;

// "Geburtstags-Benachrichtigungen": per shown data mode a switch and a time for the daily
// birthday reminders. Every change writes the four columns at once and reschedules.
class BirthdayNotificationSection : public SettingsSection {
    Q_OBJECT
public:
    struct Mode {
        bool on = false;
        int hour = 8;
        int minute = 0;
    };

    BirthdayNotificationSection(ProviderContainer& container, const QColor& accent, QWidget* parent = nullptr);

    // "9" -> 9:00, "" -> 8:00, "7:xx" -> 7:00; nothing is limited here.
    static Mode readStored(bool on, const QString& time);
    static QString writeTime(int hour, int minute);

    // Values of the settings row; the enabled modes decide which cards show.
    void setValues(const SettingsData& row);
    void setEnabledModes(const QString& enabledModes);
    void setModes(const Mode& og, const Mode& lf);
    const Mode& mode(bool lf) const { return lf ? lf_ : og_; }
    QString summary() const;

    void toggleBirthdayNotifications(bool lf, bool on);
    // The time picker's answer for the card.
    void setNotificationTime(bool lf, const QTime& time);
    void pickBirthdayNotificationTime(bool lf);
    void sendTestNotification();

    SwitchTile* switchTile(bool lf) const { return lf ? lfSwitch_ : ogSwitch_; }
    QPushButton* timeButton(bool lf) const { return lf ? lfTime_ : ogTime_; }
    QWidget* card(bool lf) const { return lf ? lfCard_ : ogCard_; }
    QPushButton* testButton() const { return test_; }

Q_SIGNALS:
    // After the four columns were written and the reminders rescheduled.
    void saved();

private:
    QWidget* buildCard(bool lf);
    void save();
    void refresh();
    void fail(const QString& text);
    bool ogAvailable() const;
    bool lfAvailable() const;

    ProviderContainer& container_;
    QColor accent_;
    QString enabledModes_ = QStringLiteral("both");
    Mode og_;
    Mode lf_;
    QWidget* ogCard_ = nullptr;
    QWidget* lfCard_ = nullptr;
    SwitchTile* ogSwitch_ = nullptr;
    SwitchTile* lfSwitch_ = nullptr;
    QWidget* ogTimeRow_ = nullptr;
    QWidget* lfTimeRow_ = nullptr;
    QPushButton* ogTime_ = nullptr;
    QPushButton* lfTime_ = nullptr;
    QPushButton* test_ = nullptr;
};

} // namespace velun
