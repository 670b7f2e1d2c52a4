#pragma once

#include "presentation/import/import_screen_base.h"
#include "presentation/import/import_screen_support.h"

class QPushButton;

namespace velun {

class SwitchTile;
class TextFormField;

// Imports a member workbook (also a password-protected one) into the local group's data,
// optionally with the office roles of its role sheets, through the shared import state.
// blockName(): "form", "progress", "success" or "error".
class XlsxImportScreen : public ImportScreenBase {
    Q_OBJECT
public:
    explicit XlsxImportScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void startImport();
    void downloadSample();

    SwitchTile* passwordSwitch() const { return password_.toggle; }
    TextFormField* passwordField() const { return password_.field; }
    QPushButton* pickButton() const { return pick_; }
    QPushButton* sampleButton() const { return sample_; }

private:
    void withFile(const PickedFile& file);
    void importWith(const PickedFile& file, const QString& ogName, const QDateTime& date);

    import_screen::PasswordInput password_;
    QPushButton* pick_;
    QPushButton* sample_;
};

} // namespace velun
