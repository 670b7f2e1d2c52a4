/*
 * Declares the widget that edits the installation's settings row. Values arrive as a SettingsData
 * row together with the messenger and e-mail app options, and are kept in one Form until they are
 * written together. The enabled modes and the birthday reminders stand outside that Form, because
 * they are stored separately from it. Private build methods return the parts of the page, and
 * hashes find widgets again by title, field key or mode value.
 */
#pragma once

#include "core/utils/json_text_map.h"
#include "core/utils/url_launcher_utils.h"
#include "presentation/settings/widgets/templates_section.h"

#include <QColor>
#include <QHash>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velun {

class AppBar;
class BirthdayNotificationSection;
class ConfigService;
struct ConfigImportOptions;
class ProviderContainer;
class SettingsSection;
class SignaturePreview;
class TemplateEditor;
class TextFormField;
struct SettingsData;

// "Einstellungen": the settings row of the installation as one form. Form values are held
// here and written together by "Speichern"; the reminder switches and times, the signature
// image and the jubilee reset write at once.
class SettingsScreen : public QWidget {
    Q_OBJECT
public:
    // The values "Speichern" writes.
    struct Form {
        // These seven names are also the keys of textField(), so a value and its input field can
        // be matched by name; rename both together.
        QString ogName, firstName, lastName, position, mobile, replyEmail, website;
        // Without a value there is no image, which is not the same as an image held as an empty
        // string. setSignature() takes the same type, so std::nullopt passes "no image" through
        // unchanged.
        std::optional<QString> signatureImage;
        TemplatesSection::Texts templates; // by column, also "email_signature"
        QString jubileeMessage;
        TextEntries subjects;
        TextEntries salutations;
        // No value means that no year is set. A plain int would need a reserved number for that,
        // which could then be mistaken for a year.
        std::optional<int> jubileeCustomYear;
        std::optional<int> jubileeShowAllFromYear;
        // A Form that no row has filled yet already carries these three choices, so they are not
        // empty strings before loading.
        QString messenger = QStringLiteral("whatsapp");
        QString emailApp = QStringLiteral("default");
        QString separator = QStringLiteral("auto");
    };

    // The container is kept by reference and not owned, so it must outlive the screen. A parent,
    // if given, deletes the screen in the usual Qt way.
    explicit SettingsScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~SettingsScreen() override;

    // Reads the settings row into the form; again after a configuration import.
    void loadSettings();
    // "Speichern".
    void saveSettings();
    void setSignature(const std::optional<QString>& image);
    void resetJubileeSettingsToDefault();
    // The data modes the installation uses: "both", "og_only" or "lf_only"; written at once.
    void updateEnabledModes(const QString& value);
    // The configuration backup and the factory reset; each flow ends by itself.
    void exportConfig();
    void importConfig();
    void resetToFactorySettings();
    // Depends on its argument alone, so a label can be had without a screen.
    static QString modeLabel(const QString& enabledModes);

    // Starts false. Until a row has been read, form() returns the defaults of Form and not the
    // stored settings, so check this before relying on them.
    bool isLoaded() const { return loaded_; }
    // Refers to the live object: it shows later changes and ends with the screen. Copy it to keep
    // a snapshot.
    const Form& form() const { return form_; }

    // For tests and tools.
    AppBar* appBar() const { return bar_; }
    QToolButton* saveButton() const { return save_; }
    // "ogName", "firstName", "lastName", "position", "mobile", "replyEmail", "website".
    TextFormField* textField(const QString& key) const { return fields_.value(key); }
    // By title, e.g. "Persönliche Daten".
    SettingsSection* section(const QString& title) const { return sections_.value(title); }
    QComboBox* messengerBox() const { return messengerBox_; }
    QComboBox* emailAppBox() const { return emailAppBox_; }
    QComboBox* separatorBox() const { return separatorBox_; }
    QLineEdit* jubileeCustomYearEdit() const { return customYearEdit_; }
    QLineEdit* jubileeShowAllFromYearEdit() const { return showAllFromYearEdit_; }
    QPushButton* jubileeResetButton() const { return jubileeReset_; }
    TemplateEditor* jubileeMessageEditor() const { return jubileeMessage_; }
    TemplatesSection* templatesSection() const { return templates_; }
    // This section saves its own four columns and emits saved() afterwards; its switches and times
    // are not part of Form.
    BirthdayNotificationSection* birthdayNotifications() const { return reminders_; }
    QPushButton* signatureEditButton() const { return signatureEdit_; }
    QPushButton* signatureRemoveButton() const { return signatureRemove_; }
    QWidget* entry(const QString& title) const { return entries_.value(title); }
    // Null for a value that has no radio button; the lookup does not insert an entry.
    QRadioButton* modeRadio(const QString& value) const { return modeRadios_.value(value); }
    const QString& enabledModes() const { return enabledModes_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* factoryResetButton() const { return factoryReset_; }

private:
    void build();
    void applyMode();
    // SettingsData is only forward declared here, which is enough for a reference; the definition
    // needs the full type.
    void applyRow(const SettingsData& row, const QList<MessengerOption>& messengers, const QList<EmailAppOption>& apps);
    void fillOptions();
    void updateSubtitles();
    void updateJubileeStatus();
    void updateSignatureBlock();
    void pushTemplates();
    void showFailure(const QString& text);

    QWidget* buildPersonalData(QWidget* parent);
    QWidget* buildCommunication(QWidget* parent);
    QWidget* buildJubilee(QWidget* parent);
    QWidget* buildImportConfiguration(QWidget* parent);
    QWidget* buildMemberCardEntry(QWidget* parent);
    QWidget* buildAppInformation(QWidget* parent);
    QWidget* buildModes(QWidget* parent);
    QWidget* buildBackup(QWidget* parent);
    QWidget* buildFactoryReset(QWidget* parent);
    void importWith(const std::shared_ptr<ConfigService>& service, const ConfigImportOptions& options);
    void importSucceeded();
    void refreshJubilees();
    SettingsSection* addSection(QWidget* parent, const QIcon& icon, const QString& title, const QString& subtitle);

    ProviderContainer& container_;
    QColor accent_;
    bool lf_ = false;
    bool loaded_ = false;
    int loadRun_ = 0;
    Form form_;
    QList<MessengerOption> messengers_;
    QList<EmailAppOption> emailApps_;

    // These three have no initialiser, unlike the widget pointers below, so the constructor must
    // set them before an accessor is called.
    AppBar* bar_;
    QToolButton* save_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    // Looking up an unknown key in these hashes gives null, so callers must spell it exactly. For
    // sections the key is the visible title, so rewording a title also changes its key.
    QHash<QString, SettingsSection*> sections_;
    QHash<QString, QWidget*> entries_;
    QHash<QString, TextFormField*> fields_;
    QStackedWidget* messengerPlace_ = nullptr;
    QStackedWidget* emailAppPlace_ = nullptr;
    QComboBox* messengerBox_ = nullptr;
    QComboBox* emailAppBox_ = nullptr;
    QComboBox* separatorBox_ = nullptr;
    QLineEdit* customYearEdit_ = nullptr;
    QLineEdit* showAllFromYearEdit_ = nullptr;
    QToolButton* customYearClear_ = nullptr;
    QToolButton* showAllClear_ = nullptr;
    QLabel* customYearStatus_ = nullptr;
    QLabel* showAllStatus_ = nullptr;
    QPushButton* jubileeReset_ = nullptr;
    TemplateEditor* jubileeMessage_ = nullptr;
    TemplatesSection* templates_ = nullptr;
    QWidget* templatesPlace_ = nullptr;
    BirthdayNotificationSection* reminders_ = nullptr;
    SignaturePreview* signaturePreview_ = nullptr;
    QPushButton* signatureEdit_ = nullptr;
    QPushButton* signatureRemove_ = nullptr;
    // BirthdayNotificationSection holds its own copy with the same starting value. A change here
    // has to reach it through setEnabledModes() or setValues(), or its cards keep following the
    // old modes.
    QString enabledModes_ = QStringLiteral("both");
    QHash<QString, QRadioButton*> modeRadios_;
    QPushButton* export_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* factoryReset_ = nullptr;
};

} // namespace velun
