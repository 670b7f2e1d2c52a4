#pragma once

#include "core/utils/json_text_map.h"
#include "presentation/settings/widgets/template_variable.h"

#include <QColor>
#include <QHash>
#include <QWidget>

class QLabel;
class QToolButton;

namespace velun {

class ExpansionTile;
class SettingsSection;
class TemplateEditor;

// "Vorlagen & Signatur": the salutations, the signature and ten message templates, and the
// subject lines of group and role mails. It keeps no values: the settings page hands in
// its held texts and receives every edit through the signals.
class TemplatesSection : public QWidget {
    Q_OBJECT
public:
    // The texts the page holds, by settings column name ("email_signature",
    // "whatsapp_birthday_template", "whatsapp_birthday_template_wb", ...).
    using Texts = QHash<QString, QString>;

    TemplatesSection(const QColor& accent, bool lf, const Texts& texts, const TextEntries& subjects,
                     const TextEntries& salutations, QWidget* parent = nullptr);

    // The page's values after a change or a reload; see TemplateEditor::updateText.
    void setValues(const Texts& texts, const TextEntries& subjects, const TextEntries& salutations);

    // The settings columns of the eleven blocks in the given mode, in order.
    static QStringList blockColumns(bool lf);

    SettingsSection* section() const { return section_; }
    // By settings column; by subject key; by salutation key ("male", "female", "divers").
    ExpansionTile* block(const QString& column) const { return blocks_.value(column); }
    TemplateEditor* templateEditor(const QString& column) const { return templateEditors_.value(column); }
    QToolButton* helpButton(const QString& column) const { return helpButtons_.value(column); }
    TemplateEditor* subjectEditor(const QString& key) const { return subjectEditors_.value(key); }
    TemplateEditor* salutationEditor(const QString& key) const { return salutationEditors_.value(key); }
    ExpansionTile* salutationsBlock() const { return salutationsBlock_; }
    ExpansionTile* groupSubjectsBlock() const { return groupSubjectsBlock_; }

Q_SIGNALS:
    void templateChanged(const QString& column, const QString& text);
    void subjectChanged(const QString& key, const QString& text);
    void salutationChanged(const QString& key, const QString& text);

private:
    ExpansionTile* addBlock(QWidget* parent, const QString& title);
    // `name` is what assistive tools read, where the caption alone does not tell the field apart.
    QWidget* subjectField(QWidget* parent, const QString& caption, const QString& key, const TextEntries& subjects,
                          const QList<TemplateVariable>& variables, const QString& name = {});

    QColor accent_;
    bool lf_;
    SettingsSection* section_;
    ExpansionTile* salutationsBlock_;
    ExpansionTile* groupSubjectsBlock_;
    QHash<QString, ExpansionTile*> blocks_;
    QHash<QString, TemplateEditor*> templateEditors_;
    QHash<QString, QToolButton*> helpButtons_;
    QHash<QString, TemplateEditor*> subjectEditors_;
    QHash<QString, TemplateEditor*> salutationEditors_;
};

} // namespace velun
