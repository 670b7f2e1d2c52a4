#pragma once

#include "domain/models/imported_member.h"

#include <QFuture>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace velun {

class AppBar;
class ImportedMemberModel;
class ImportedMemberSheet;
class ProviderContainer;
struct TransferRun;

// "Delegation importieren", the delegate's side of the exchange: opens a call list (JSON or
// workbook), lets the delegate mark whom they reached, keeps the open list in the settings
// across restarts, writes the result file and takes the list over into the phone list.
class DelegationImportScreen : public QWidget {
    Q_OBJECT
public:
    explicit DelegationImportScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~DelegationImportScreen() override;

    // Done when the saved list has been restored (or there was none).
    QFuture<void> restored() const { return restored_; }
    bool isListOpen() const { return open_; }
    // The open list with its current marks.
    DelegationCallList list() const;

    // Asks for a file and opens it; done when the opening has ended in any way.
    QFuture<void> pickFile();
    // Opens a call list read from `fileName`; the picker's part of pickFile.
    QFuture<void> openFile(const QString& fileName, const QByteArray& bytes);
    ImportedMemberSheet* showDetails(int entryIndex);
    void mark(int entryIndex, bool reached);
    QFuture<void> exportResults();
    QFuture<void> transferToMainList();

    AppBar* appBar() const { return bar_; }
    QToolButton* transferButton() const { return transfer_; }
    QToolButton* resultButton() const { return result_; }
    QToolButton* openOtherButton() const { return openOther_; }
    QPushButton* welcomeOpenButton() const { return welcomeOpen_; }
    QLineEdit* searchField() const { return search_; }
    QListView* listView() const { return view_; }
    ImportedMemberModel* model() const { return model_; }
    QLabel* fromLabel() const { return from_; }
    QLabel* exportedLabel() const { return exported_; }
    // "<n> Gesamt", "<n> erreicht", "<n> nicht erreicht".
    QStringList chipTexts() const;

private:
    void loadSavedState();
    QFuture<void> openPicked(const QString& fileName, const std::optional<QByteArray>& bytes, const QString& path);
    void transferStep(const std::shared_ptr<TransferRun>& run);
    void runTransfer(const std::shared_ptr<TransferRun>& run);
    void show(const DelegationCallList& list);
    void refreshHeader();
    void saveState();
    QString dataMode() const;

    ProviderContainer& container_;
    QFuture<void> restored_;
    bool open_ = false;
    std::optional<QString> delegateName_;
    std::optional<QString> exportedBy_;
    std::optional<QString> exportDate_;

    AppBar* bar_;
    QToolButton* transfer_;
    QToolButton* result_;
    QToolButton* openOther_;
    QStackedWidget* pages_;
    QWidget* welcome_;
    QPushButton* welcomeOpen_;
    QWidget* listPage_;
    QLabel* from_;
    QLabel* exported_;
    QLabel* total_;
    QLabel* reached_;
    QLabel* notReached_;
    QLineEdit* search_;
    QListView* view_;
    ImportedMemberModel* model_;
};

} // namespace velun
