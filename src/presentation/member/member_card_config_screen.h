#pragma once

#include "core/state/providers.h"
#include "data/database/tables/custom_field_definitions_table.h"
#include "domain/models/member_card_fields.h"

#include <QMap>
#include <QWidget>

class QLabel;
class QScrollArea;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTabWidget;

namespace velun {

class AppBar;
class CustomFieldDialog;
class CustomFieldList;
class FloatingActionButton;
class SwitchTile;

// "Mitgliederkarte anpassen": which standard fields the card shows in each mode, and the
// custom fields (add, edit, hide, delete, reorder).
class MemberCardConfigScreen : public QWidget {
    Q_OBJECT
public:
    explicit MemberCardConfigScreen(ProviderContainer& container, QWidget* parent = nullptr);

    VisibleFields visibleFields(const QString& mode) const { return mode == u"lf" ? lf_ : og_; }
    // Switches a standard field of a mode and saves both modes.
    void toggle(const QString& key, const QString& mode, bool on);
    // Shows every field of the mode again and saves.
    void resetMode(const QString& mode);
    // Moves the custom field at `from` to the drop position `to` (a position between the
    // shown fields, 0..count) and stores the new order.
    void moveField(int from, int to);
    CustomFieldDialog* showCustomFieldDialog(const std::optional<CustomFieldDefinitionData>& definition);
    void confirmCustomFieldDelete(const CustomFieldDefinitionData& definition);

    AppBar* appBar() const { return bar_; }
    QTabWidget* tabs() const { return tabs_; }
    QTabWidget* modeTabs() const { return modeTabs_; }
    FloatingActionButton* addButton() const { return add_; }
    SwitchTile* fieldSwitch(const QString& mode, const QString& key) const;
    QLabel* summaryLabel(const QString& mode) const;
    QPushButton* showAllButton(const QString& mode) const;
    CustomFieldList* customFieldList() const { return list_; }
    // "loading", "error", "empty" or "list" for the custom fields; the same for the page.
    QString customFieldsState() const;
    QString pageState() const;
    QList<CustomFieldDefinitionData> shownDefinitions() const { return definitions_; }

private:
    struct ModePage {
        QLabel* summaryIcon = nullptr;
        QLabel* summary = nullptr;
        QPushButton* showAll = nullptr;
        QMap<QString, SwitchTile*> switches;
    };

    void onSettings();
    QWidget* buildModeFields(const QString& mode);
    void updateModePage(const QString& mode);
    void saveSettings();
    void rebuildCustomFields();
    void focusAddedField();
    void persistOrder(const QList<qint64>& ids);
    void updateAddButton();

    ProviderContainer& container_;
    bool loaded_ = false;
    VisibleFields og_;
    VisibleFields lf_;
    QList<CustomFieldDefinitionData> definitions_;

    AppBar* bar_;
    QStackedWidget* pages_;
    QWidget* loading_;
    QLabel* error_;
    QTabWidget* tabs_ = nullptr;
    QTabWidget* modeTabs_ = nullptr;
    QMap<QString, ModePage> modePages_;
    QStackedWidget* customPages_ = nullptr;
    QWidget* customLoading_ = nullptr;
    QLabel* customError_ = nullptr;
    QWidget* customEmpty_ = nullptr;
    QScrollArea* listScroll_ = nullptr;
    CustomFieldList* list_ = nullptr;
    struct Refocus {
        qint64 id;
        bool handle;
        QList<qint64> order;
    };
    std::optional<Refocus> refocus_;
    // A field just added takes the focus once its tile shows it.
    std::optional<qint64> focusAdded_;
    FloatingActionButton* add_ = nullptr;
};

} // namespace velun
