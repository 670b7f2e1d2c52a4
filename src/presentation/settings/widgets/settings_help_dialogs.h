#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QScrollArea;

namespace velun {

// The help of the settings page: a description, a bold heading over bullet lines and an
// italic footer, with the one button "Verstanden". The texts scroll when the window is small.
class SettingsHelpDialog : public QDialog {
    Q_OBJECT
public:
    SettingsHelpDialog(const QString& title, const QString& description, const QString& heading,
                       const QStringList& bullets, const QString& footer, QWidget* parent);

    QLabel* descriptionLabel() const { return description_; }
    QLabel* headingLabel() const { return heading_; }
    QList<QLabel*> bulletLabels() const { return bullets_; }
    QLabel* footerLabel() const { return footer_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QPushButton* understoodButton() const { return understood_; }

private:
    QLabel* description_;
    QLabel* heading_;
    QList<QLabel*> bullets_;
    QLabel* footer_;
    QScrollArea* scroll_;
    QPushButton* understood_;
};

// Opens the dialog over `context` and returns once it is shown.
SettingsHelpDialog* showHelpDialog(QWidget* context, const QString& title, const QString& description,
                                   const QString& heading, const QStringList& bullets, const QString& footer);

SettingsHelpDialog* showSignatureHelp(QWidget* context);
SettingsHelpDialog* showWhatsAppHelp(QWidget* context);
SettingsHelpDialog* showBirthdayEmailHelp(QWidget* context);
SettingsHelpDialog* showOutdatedDataHelp(QWidget* context);
SettingsHelpDialog* showDataVerificationHelp(QWidget* context);
SettingsHelpDialog* showFamilienrechtsschutzHelp(QWidget* context);
SettingsHelpDialog* showJugendHelp(QWidget* context);
SettingsHelpDialog* showSeniorenHelp(QWidget* context);
SettingsHelpDialog* showBeamteHelp(QWidget* context);
SettingsHelpDialog* showFrauenvertretungHelp(QWidget* context);
SettingsHelpDialog* showImportConfigInfo(QWidget* context);

} // namespace velun
