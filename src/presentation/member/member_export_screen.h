#pragma once

#include "core/state/providers.h"
#include "data/database/tables/members_table.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;

namespace velun {

class AppBar;
class CircularProgressIndicator;
class ExpansionTile;
class LabeledCheckbox;
class MultiSelectFilterField;

// The one way a list of members leaves the application: a workbook the member import reads
// again (optionally with sheets of office holders) or a PDF list, with the chosen columns and
// further filters on the data, saved under a suggested name. Works in the active data mode.
class MemberExportScreen : public QWidget {
    Q_OBJECT
public:
    enum class Role { board, auditors, strikeLeaders };

    // `members`: the members to export; none means all members of the active mode, kept up to
    // date while the screen is open. `fileLabel` starts the suggested file name; `title` none
    // means "OG Liste Export" ("WB Liste Export" in lf); the preset filter labels go into the
    // file name before the screen's own filters.
    MemberExportScreen(ProviderContainer& container, std::optional<QList<MemberData>> members, const QString& fileLabel,
                       std::optional<QString> title = std::nullopt, QStringList presetFilterLabels = {},
                       QWidget* parent = nullptr);

    // Pushes a new export screen on the navigator that shows `context` (the member list and the
    // group screens open it this way); null when no navigator shows `context`.
    static MemberExportScreen* open(QWidget* context, ProviderContainer& container,
                                    std::optional<QList<MemberData>> members, const QString& fileLabel,
                                    std::optional<QString> title = std::nullopt, QStringList presetFilterLabels = {});

    // The filter rows, by their names.
    static const QStringList& filterNames();

    // What the controls do, also for tests.
    bool isExcel() const { return excel_; }
    void setExcel(bool excel);
    bool role(Role r) const;
    void setRole(Role r, bool on);
    bool isFieldChosen(const QString& key) const;
    void setFieldChosen(const QString& key, bool chosen);
    QStringList filterSelection(const QString& name) const;
    void setFilterSelection(const QString& name, const QStringList& values);
    void exportMembers();

    // The chosen keys in the fixed order of the field keys.
    QStringList activeSelectedFields() const;
    // The members that pass every filter with a selection, in their order.
    QList<MemberData> applyDataFilters(const QList<MemberData>& members) const;
    // The distinct present, non-empty values of one field, sorted by character code.
    static QStringList distinctValues(const QList<MemberData>& members, const QString& key);
    // The filter part of the file name.
    QStringList activeFilterLabels() const;
    // The name the save dialog suggests for the current choices.
    QString suggestedFileName() const;
    bool isBusy() const { return busy_; }
    // The members given to the screen (or read by it); empty while they load.
    QList<MemberData> givenMembers() const;

    AppBar* appBar() const { return bar_; }
    QRadioButton* excelChoice() const { return excelChoice_; }
    QRadioButton* pdfChoice() const { return pdfChoice_; }
    QWidget* roleArea() const { return roleArea_; }
    LabeledCheckbox* roleBox(Role r) const;
    QLabel* chosenCountLabel() const { return chosenCount_; }
    QList<ExpansionTile*> fieldGroups() const { return groups_; }
    QCheckBox* fieldBox(const QString& key) const { return fieldBoxes_.value(key); }
    MultiSelectFilterField* filterField(const QString& name) const { return filterFields_.value(name); }
    QLabel* countLabel() const { return count_; }
    QPushButton* exportButton() const { return exportButton_; }
    QLabel* errorLabel() const { return error_; }
    const QString& fileLabel() const { return fileLabel_; }
    const QStringList& presetFilterLabels() const { return presetFilterLabels_; }

private:
    QString mode() const;
    bool lf() const { return mode() == QStringLiteral("lf"); }
    QColor accent() const;
    void onMembersChanged();
    void rebuildForMode();
    void refresh();
    void refreshFilterRows();
    // Whether a member passes every filter with a selection; none while no filter is chosen.
    std::optional<std::function<bool(const MemberData&)>> dataFilter() const;
    void setBusy(bool busy);
    void finishExport(const QString& message, int kind);
    void saveExcel(const QList<MemberData>& members, const QStringList& keys, bool withRoles);
    void savePdf(const QList<MemberData>& members, const QStringList& keys);

    ProviderContainer& container_;
    const std::optional<QList<MemberData>> fixedMembers_;
    const QString fileLabel_;
    const std::optional<QString> title_;
    const QStringList presetFilterLabels_;

    bool excel_ = true;
    bool busy_ = false;
    QMap<Role, bool> roles_;
    QMap<QString, bool> chosen_;
    QMap<QString, QStringList> filters_;
    QMap<QString, QStringList> options_; // per filter, from the given members
    QString builtMode_;

    AppBar* bar_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* loading_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* content_ = nullptr;
    QList<QLabel*> cardTitles_;
    QRadioButton* excelChoice_ = nullptr;
    QRadioButton* pdfChoice_ = nullptr;
    QWidget* roleArea_ = nullptr;
    QVBoxLayout* roleColumn_ = nullptr;
    QMap<Role, LabeledCheckbox*> roleBoxes_;
    QLabel* chosenCount_ = nullptr;
    QList<ExpansionTile*> groups_;
    QMap<QString, QCheckBox*> fieldBoxes_;
    QVBoxLayout* filterColumn_ = nullptr;
    QMap<QString, MultiSelectFilterField*> filterFields_;
    QLabel* count_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QLabel* exportIcon_ = nullptr;
    CircularProgressIndicator* exportSpinner_ = nullptr;
    QLabel* exportText_ = nullptr;
};

} // namespace velun
