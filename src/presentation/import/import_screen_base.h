#pragma once

#include "core/platform/file_picker.h"

#include <QColor>
#include <QDateTime>
#include <QIcon>
#include <QVariant>
#include <QWidget>

#include <exception>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace velun {

class AppBar;
class ImportStatusCard;
class ProviderContainer;
struct WorkbookImportRequest;

// What the import screens share: the frame (app bar over a centred, scrolled body with a
// symbol, a heading and an explanation), the blocks that show the shared import state with
// their "Fertig" and "Erneut versuchen" buttons, and the steps of a flow that runs one at a
// time (pick a file, name and date, failure).
class ImportScreenBase : public QWidget {
    Q_OBJECT
public:
    // The name of the block shown: the form's or the progress block's own name, "success"
    // or "error".
    QString blockName() const;
    bool isBusy() const { return busy_; }
    AppBar* appBar() const { return bar_; }
    QLabel* progressMessage() const { return progressMessage_; }
    ImportStatusCard* successCard() const { return successCard_; }
    ImportStatusCard* errorCard() const { return errorCard_; }
    QPushButton* doneButton() const { return done_; }
    QPushButton* retryButton() const { return retry_; }

protected:
    struct FrameLook {
        QString title;
        QColor barColor; // the theme's when invalid
        QIcon symbol;
        QString heading;
        QString explanation;
        // A tap on the body (not on a control) takes the keyboard focus away.
        bool tapClearsFocus = false;
    };

    struct StateLook {
        QString formName;
        QString progressName;
        QColor successAccent;
        QColor successBackground;
        QString nameLabel;   // the success line before the group's or works unit's name
        QString successNote; // none when empty
        QColor successNoteColor;
        bool doneOutlined = false;
        QVariant doneResult; // what "Fertig" hands to the opener
        // Adds the screen's own widgets to the success block, above "Fertig".
        std::function<void(QWidget* block, QVBoxLayout* column)> addAboveDone;
    };

    ImportScreenBase(ProviderContainer& container, QWidget* parent);

    // Builds the frame down to the form block, which the screen then fills through the
    // returned column (its widgets are children of formBlock()).
    QVBoxLayout* beginFrame(const FrameLook& look);
    QWidget* formBlock() const { return form_; }
    // Adds the progress, success and error blocks below the form, wires "Fertig" and
    // "Erneut versuchen", and shows the import state from now on.
    void endFrame(StateLook look);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Starts a flow: one file with the given extensions, handed to `next`; a cancel ends
    // the flow quietly. The flow runs until endFlow() or fail().
    void pickFileThen(const QStringList& extensions, std::function<void(const PickedFile&)> next);
    // The group's name and the data date of a member file: from its name when that follows
    // the pattern (the user is told), otherwise asked for; a cancel ends the flow quietly.
    void nameAndDateThen(const QString& fileName, std::function<void(const QString&, const QDateTime&)> next);
    // Runs the shared workbook flow, the screen busy until it ends.
    void importWorkbook(WorkbookImportRequest request);
    // Ends the flow after a failure and tells the user, if the screen is still shown.
    void fail(std::exception_ptr error);
    void setBusy(bool busy);
    void dropFocus();

    ProviderContainer& container_;
    bool flowRunning_ = false;

private:
    void render();

    StateLook stateLook_;
    bool busy_ = false;
    bool rendered_ = false;
    AppBar* bar_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* page_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    QStackedWidget* blocks_ = nullptr;
    QWidget* form_ = nullptr;
    QVBoxLayout* formColumn_ = nullptr;
    QWidget* progress_ = nullptr;
    QWidget* success_ = nullptr;
    QWidget* error_ = nullptr;
    QLabel* progressMessage_ = nullptr;
    ImportStatusCard* successCard_ = nullptr;
    ImportStatusCard* errorCard_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* retry_ = nullptr;
};

} // namespace velun
