#pragma once

#include "domain/services/config_service.h"

#include <QDialog>
#include <QFuture>
#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

class QPushButton;

namespace velun {

class LabeledCheckbox;

inline size_t qHash(ConfigOption option, size_t seed = 0)
{
    return ::qHash(int(option), seed);
}

// Chooses sections of a configuration backup in eight collapsible groups; options that are
// not available stay greyed and can never be ticked.
class ConfigOptionsDialog : public QDialog {
    Q_OBJECT
public:
    // `notice`, when given, leads the scrolling list of sections: it stays whole at any window
    // size.
    ConfigOptionsDialog(const QString& title, const QString& confirmLabel, const QSet<ConfigOption>& available,
        const QSet<ConfigOption>& initial, const QHash<ConfigOption, QString>& labels, QWidget* header,
        QWidget* parent = nullptr, QWidget* notice = nullptr);

    static QString defaultLabel(ConfigOption option);

    const QSet<ConfigOption>& selection() const { return selection_; }
    void selectAll(bool on);
    LabeledCheckbox* checkbox(ConfigOption option) const { return boxes_.value(option); }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* allButton() const { return all_; }
    QPushButton* noneButton() const { return none_; }

private:
    void refresh();
    QString chosenText() const;

    QSet<ConfigOption> available_;
    QSet<ConfigOption> selection_;
    QHash<ConfigOption, LabeledCheckbox*> boxes_;
    QPushButton* all_;
    QPushButton* none_;
    QPushButton* confirm_;
    QPushButton* cancel_;
};

// "Export-Optionen": every section available, none chosen at first.
class ConfigExportDialog : public ConfigOptionsDialog {
    Q_OBJECT
public:
    explicit ConfigExportDialog(QWidget* parent = nullptr);
    ConfigExportOptions options() const;
    static QFuture<std::optional<ConfigExportOptions>> show(QWidget* context);
};

// "Import-Optionen": the sections the file holds, all chosen at first, with the file's version
// and export date on top.
class ConfigImportDialog : public ConfigOptionsDialog {
    Q_OBJECT
public:
    explicit ConfigImportDialog(const ConfigPreview& preview, QWidget* parent = nullptr);
    ConfigImportOptions options() const;
    static QFuture<std::optional<ConfigImportOptions>> show(QWidget* context, const ConfigPreview& preview);

    static QSet<ConfigOption> available(const ConfigPreview& preview);
    // "05.03.2025"
    static QString formatDate(const QDateTime& date);
    // What the header says of a file from a newer version and of what this version leaves out;
    // empty when there is nothing to say.
    static QString unknownContentText(const ConfigPreview& preview);
};

} // namespace velun
