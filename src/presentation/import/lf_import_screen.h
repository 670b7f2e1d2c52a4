#pragma once

#include "core/platform/file_picker.h"

#include <QDateTime>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace velun {

class AppBar;
class DateFormField;
class ImportStatusCard;
class ProviderContainer;
class SwitchTile;
class TextFormField;

// Imports the member workbook of a works unit ("WB") into the `lf` data, under the works
// unit and data date typed on this screen, through the shared import state.
class LfImportScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb accentColor = 0xFF00796B;
    static constexpr QRgb lightBackground = 0xFFE0F2F1;

    explicit LfImportScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void startImport();

    bool isBusy() const { return busy_; }
    // "form", "progress", "success" or "error": the block shown.
    QString blockName() const;
    AppBar* appBar() const { return bar_; }
    TextFormField* worksUnitField() const { return worksUnit_; }
    DateFormField* dateField() const { return date_; }
    SwitchTile* passwordSwitch() const { return passwordSwitch_; }
    TextFormField* passwordField() const { return password_; }
    QPushButton* pickButton() const { return pick_; }
    QLabel* progressMessage() const { return progressMessage_; }
    ImportStatusCard* successCard() const { return successCard_; }
    ImportStatusCard* errorCard() const { return errorCard_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* retryButton() const { return retry_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void importFile(const PickedFile& file);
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
    TextFormField* worksUnit_;
    DateFormField* date_;
    SwitchTile* passwordSwitch_;
    TextFormField* password_;
    QPushButton* pick_;
    QLabel* progressMessage_;
    ImportStatusCard* successCard_;
    ImportStatusCard* errorCard_;
    QPushButton* done_;
    QPushButton* retry_;
};

} // namespace velun
