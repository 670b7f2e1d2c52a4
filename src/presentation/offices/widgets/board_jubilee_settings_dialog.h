#pragma once

#include <QDialog>
#include <QFuture>

class QLineEdit;
class QPushButton;

namespace velun {

class ProviderContainer;
class SwitchTile;

// "Vorstandsjubiläen": switches the board jubilees on and sets their lead days and further years.
class BoardJubileeSettingsDialog : public QDialog {
    Q_OBJECT
public:
    BoardJubileeSettingsDialog(ProviderContainer& container, QWidget* screen, QWidget* parent);

    // The lead field's text as stored: a whole number held within 0..3650, 30 when it is none.
    static int leadDaysFromText(const QString& text);

    SwitchTile* enabledSwitch() const { return switch_; }
    QLineEdit* leadField() const { return lead_; }
    QLineEdit* yearsField() const { return years_; }
    QPushButton* saveButton() const { return save_; }

private:
    void save();

    ProviderContainer& container_;
    QWidget* screen_;
    SwitchTile* switch_;
    QLineEdit* lead_;
    QLineEdit* years_;
    QPushButton* save_;
};

// Opens the dialog over `screen`; the future ends when it closes.
QFuture<void> showBoardJubileeSettingsDialog(ProviderContainer& container, QWidget* screen);

} // namespace velun
