#pragma once

#include "domain/models/ordered_text_map.h"
#include "presentation/import/import_screen_base.h"

class QPushButton;

namespace velun {

// Imports a master-data file ("stammdaten") or a movement file ("bewegungen") into the
// local group's data through the shared import state, and shows that state.
// blockName(): "idle", "importing", "success" or "error".
class ImportScreen : public ImportScreenBase {
    Q_OBJECT
public:
    ImportScreen(ProviderContainer& container, const QString& importType, QWidget* parent = nullptr);

    const QString& importType() const { return importType_; }
    bool isStammdaten() const;

    // The flow of "CSV-Datei auswählen" and the sample of "Beispieldatei herunterladen".
    void startImport();
    void downloadSample();

    QPushButton* pickButton() const { return pick_; }
    QPushButton* sampleButton() const { return sample_; }
    QPushButton* switchButton() const { return switch_; }

private:
    struct Run;

    void withFile(const PickedFile& file);
    void checkColumns(std::shared_ptr<Run> run);
    void runImport(std::shared_ptr<Run> run);
    void switchKind();

    QString importType_;
    QPushButton* pick_;
    QPushButton* sample_;
    QPushButton* switch_ = nullptr;
};

} // namespace velun
