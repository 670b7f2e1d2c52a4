#pragma once

#include "core/platform/file_picker.h"
#include "domain/models/ordered_text_map.h"

#include <QDateTime>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace velun {

class AppBar;
class ImportStatusCard;
class ProviderContainer;

// Imports a master-data file ("stammdaten") or a movement file ("bewegungen") into the
// local group's data through the shared import state, and shows that state.
class ImportScreen : public QWidget {
    Q_OBJECT
public:
    ImportScreen(ProviderContainer& container, const QString& importType, QWidget* parent = nullptr);

    const QString& importType() const { return importType_; }
    bool isStammdaten() const;

    // The flow of "CSV-Datei auswählen" and the sample of "Beispieldatei herunterladen".
    void startImport();
    void downloadSample();

    // "idle", "importing", "success" or "error": the block shown.
    QString blockName() const;
    AppBar* appBar() const { return bar_; }
    QPushButton* pickButton() const { return pick_; }
    QPushButton* sampleButton() const { return sample_; }
    QLabel* progressMessage() const { return progressMessage_; }
    ImportStatusCard* successCard() const { return successCard_; }
    ImportStatusCard* errorCard() const { return errorCard_; }
    QPushButton* switchButton() const { return switch_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* retryButton() const { return retry_; }

private:
    struct Run;

    void render();
    void withFile(const PickedFile& file);
    void checkColumns(std::shared_ptr<Run> run);
    void runImport(std::shared_ptr<Run> run);
    void fail(const QString& error);
    void switchKind();
    void finish();

    ProviderContainer& container_;
    QString importType_;
    bool flowRunning_ = false;
    AppBar* bar_;
    QStackedWidget* blocks_;
    QWidget* idle_;
    QWidget* importing_;
    QWidget* success_;
    QWidget* error_;
    QPushButton* pick_;
    QPushButton* sample_;
    QProgressBar* progress_;
    QLabel* progressMessage_;
    ImportStatusCard* successCard_;
    ImportStatusCard* errorCard_;
    QPushButton* switch_;
    QPushButton* done_;
    QPushButton* retry_;
};

} // namespace velun
