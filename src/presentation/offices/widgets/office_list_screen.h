#pragma once

#include <QByteArray>
#include <QColor>
#include <QFuture>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velun {

class AppBar;
class ExportService;
class ProviderContainer;

// The frame of the auditor and strike-leader lists: title bar in the list's colour with the
// edit switch and "Email an alle", the floating add button, and a body that shows loading,
// a message (empty list, error) or the cards a subclass builds.
class OfficeListScreen : public QWidget {
    Q_OBJECT
public:
    OfficeListScreen(ProviderContainer& container, const QString& title, const QColor& color, QWidget* parent);

    bool editMode() const { return editMode_; }
    void setEditMode(bool on);
    AppBar* appBar() const { return bar_; }
    QToolButton* editAction() const { return editAction_; }
    QToolButton* exportAction() const { return exportAction_; }
    QToolButton* emailAction() const { return emailAction_; }
    QPushButton* addButton() const { return add_; }
    QWidget* messagePage() const;
    // The cards' column while the list shows.
    QWidget* listWidget() const { return list_; }

    virtual void exportList() = 0;
    virtual void emailAll() = 0;
    virtual void openAddScreen() = 0;

protected:
    using Writer = std::function<QFuture<QByteArray>(const ExportService&)>;
    // Asks for PDF or workbook under `title`, writes the list and saves it under `label`.
    void exportDocuments(const QString& title, const QString& label, Writer excel, Writer pdf);
    // One e-mail draft to the addresses, with the subject of the kind `subjectKey`.
    void emailAddresses(QFuture<QStringList> addresses, const QString& subjectKey);

    virtual void rebuild() = 0;
    void showLoading();
    void showMessage(QWidget* page);
    // A new column for cards; showList() puts it in place of the old one.
    QVBoxLayout* startList();
    void showList();
    void resizeEvent(QResizeEvent* event) override;

    ProviderContainer& container_;

private:
    bool editMode_ = false;
    AppBar* bar_;
    QToolButton* editAction_;
    QToolButton* exportAction_;
    QToolButton* emailAction_;
    QStackedWidget* pages_;
    QScrollArea* scroll_;
    QWidget* list_ = nullptr;
    QWidget* nextList_ = nullptr;
    QWidget* message_ = nullptr;
    QPushButton* add_;
};

} // namespace velun
