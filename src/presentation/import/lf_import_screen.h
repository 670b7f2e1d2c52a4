#pragma once

#include "presentation/import/import_screen_base.h"
#include "presentation/import/import_screen_support.h"

class QPushButton;

namespace velun {

class DateFormField;
class SwitchTile;
class TextFormField;

// Imports the member workbook of a works unit ("WB") into the `lf` data, under the works
// unit and data date typed on this screen, through the shared import state.
// blockName(): "form", "progress", "success" or "error".
class LfImportScreen : public ImportScreenBase {
    Q_OBJECT
public:
    static constexpr QRgb accentColor = 0xFF00796B;
    static constexpr QRgb lightBackground = 0xFFE0F2F1;

    explicit LfImportScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void startImport();

    TextFormField* worksUnitField() const { return worksUnit_; }
    DateFormField* dateField() const { return date_; }
    SwitchTile* passwordSwitch() const { return password_.toggle; }
    TextFormField* passwordField() const { return password_.field; }
    QPushButton* pickButton() const { return pick_; }

private:
    void importFile(const PickedFile& file);

    TextFormField* worksUnit_;
    DateFormField* date_;
    import_screen::PasswordInput password_;
    QPushButton* pick_;
};

} // namespace velun
