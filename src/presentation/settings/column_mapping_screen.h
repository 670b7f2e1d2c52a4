#pragma once

#include "domain/models/ordered_text_map.h"
#include "domain/services/column_mapping_service.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>

class QLineEdit;
class QStackedWidget;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace velun {

class AppBar;
class ExpansionTile;
class ProviderContainer;

// "Import-Spalten": the four column mappings, one section each, with one text field per
// field. Edits stay here until "Speichern" writes all four; a section's reset writes at once.
class ColumnMappingScreen : public QWidget {
    Q_OBJECT
public:
    // `section`: "stammdaten", "bewegungen", "xlsx" or "lf" starts that section expanded;
    // any other text starts all collapsed.
    ColumnMappingScreen(ProviderContainer& container, const QString& section, QWidget* parent = nullptr);
    ~ColumnMappingScreen() override;

    bool isLoading() const { return loading_; }
    bool hasUnsavedChanges() const { return unsaved_; }

    // Test and tool access to a section by its key.
    ExpansionTile* sectionTile(const QString& key) const;
    ColumnMapping workingMapping(const QString& key) const;
    QLineEdit* fieldEdit(const QString& key, const QString& fieldKey) const;
    // The drop-down arrow of a field's text field.
    QAction* pickerAction(const QString& key, const QString& fieldKey) const;
    QWidget* resetButton(const QString& key) const;
    QToolButton* saveButton() const { return save_; }
    // The text shown when loading failed; null while loading or loaded.
    QLabel* loadErrorLabel() const { return loadError_; }

    void save();
    void resetSection(const QString& key);

private:
    struct Section;

    void load();
    void showLoaded();
    void showLoadError(const QString& error);
    void buildRows(Section& section);
    void applyEdit(Section& section, const QString& fieldKey, const QString& text);
    void openPicker(Section& section, const QString& fieldKey);
    void setUnsaved(bool unsaved);
    Section* find(const QString& key) const;

    ProviderContainer& container_;
    std::shared_ptr<ColumnMappingService> service_;
    std::array<std::unique_ptr<Section>, 4> sections_;
    bool loading_ = true;
    bool unsaved_ = false;
    AppBar* bar_;
    QToolButton* save_;
    QStackedWidget* pages_;
    QVBoxLayout* list_ = nullptr;
    QLabel* loadError_ = nullptr;
};

} // namespace velun
