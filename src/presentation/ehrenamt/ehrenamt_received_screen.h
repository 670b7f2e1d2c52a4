/*
 * Two widgets split the work on received applications: one lists the stored rows in tabs, the
 * other shows a single row found by its numeric id. Both hold a reference to a ProviderContainer
 * instead of owning one. The detail widget keeps its row as optional state beside a loading flag,
 * so callers must allow for a screen that has no row yet.
 */
#pragma once

#include "data/database/tables/ehrenamt_documents_table.h"
#include "data/database/tables/ehrenamt_received_table.h"

#include <QWidget>

class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace velun {

class AppBar;
class ProviderContainer;

// "Anträge prüfen": the applications received from other volunteers, one tab per person;
// imports review files and opens one application for counter-signing and forwarding.
class EhrenamtReceivedScreen : public QWidget {
    Q_OBJECT
public:
    explicit EhrenamtReceivedScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QToolButton* importAction() const { return import_; }
    QTabWidget* tabs() const { return tabs_; }
    // "loading", "error", "empty" or "tabs".
    QString stateName() const;

    void importFile();
    void confirmDelete(const EhrenamtReceivedData& row);

private:
    void rebuild();
    QWidget* buildCard(const EhrenamtReceivedData& row, QWidget* parent);
    void importText(const QString& text, const QString& fileName);

    // Held by reference, so the container must outlive this widget.
    ProviderContainer& container_;
    AppBar* bar_;
    QToolButton* import_;
    QStackedWidget* pages_;
    QWidget* loading_;
    QWidget* error_;
    QWidget* empty_;
    QTabWidget* tabs_;
};

// One received application: its days, the signatures, counter-signing and forwarding.
class ReceivedDetailScreen : public QWidget {
    Q_OBJECT
public:
    ReceivedDetailScreen(ProviderContainer& container, qint64 id, QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    // Refers to the member itself: test it before dereferencing, and copy it if it must outlast
    // this screen.
    const std::optional<EhrenamtReceivedData>& row() const { return row_; }
    // Null until a content widget has been assigned.
    QWidget* content() const { return content_; }
    QToolButton* forwardAction() const { return forwardAction_; }

    void sign();
    void forward();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void rebuild();
    void storeSignature(const QString& signature);
    EhrenamtDocumentData asDocument() const;

    ProviderContainer& container_;
    qint64 id_;
    // Starts true, so isLoading() already reports loading before any row has been fetched.
    bool loading_ = true;
    bool focusedOnOpening_ = false;
    std::optional<EhrenamtReceivedData> row_;
    std::optional<QString> defaultSignature_;
    AppBar* bar_;
    QToolButton* forwardAction_;
    QStackedWidget* pages_;
    QWidget* content_ = nullptr;
};

} // namespace velun
