#pragma once

#include "core/platform/file_picker.h"

#include <QDateTime>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace velun {

class AppBar;
class ImportStatusCard;
class ProviderContainer;
class SwitchTile;
class TextFormField;

// Imports a member workbook (also a password-protected one) into the local group's data,
// optionally with the office roles of its role sheets, through the shared import state.
class XlsxImportScreen : public QWidget {
    Q_OBJECT
public:
    explicit XlsxImportScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void startImport();
    void downloadSample();

    bool isBusy() const { return busy_; }
    // "form", "progress", "success" or "error": the block shown.
    QString blockName() const;
    AppBar* appBar() const { return bar_; }
    SwitchTile* passwordSwitch() const { return passwordSwitch_; }
    TextFormField* passwordField() const { return password_; }
    QPushButton* pickButton() const { return pick_; }
    QPushButton* sampleButton() const { return sample_; }
    QLabel* progressMessage() const { return progressMessage_; }
    ImportStatusCard* successCard() const { return successCard_; }
    ImportStatusCard* errorCard() const { return errorCard_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* retryButton() const { return retry_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void withFile(const PickedFile& file);
    void importWith(const PickedFile& file, const QString& ogName, const QDateTime& date);
    void setBusy(bool busy);
    void fail(const QString& error);

    ProviderContainer& container_;
    bool busy_ = false;
    bool picking_ = false;
    AppBar* bar_;
    QWidget* body_;
    QStackedWidget* blocks_;
    QWidget* form_;
    QWidget* progress_;
    QWidget* success_;
    QWidget* error_;
    SwitchTile* passwordSwitch_;
    TextFormField* password_;
    QPushButton* pick_;
    QPushButton* sample_;
    QLabel* progressMessage_;
    ImportStatusCard* successCard_;
    ImportStatusCard* errorCard_;
    QPushButton* done_;
    QPushButton* retry_;
};

} // namespace velun
