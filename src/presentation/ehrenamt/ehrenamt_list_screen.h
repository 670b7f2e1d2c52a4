#pragma once

#include "data/database/tables/ehrenamt_documents_table.h"

#include <QWidget>

class QPushButton;
class QStackedWidget;
class QScrollArea;

namespace velun {

class AppBar;
class ProviderContainer;

// "Ehrenamtspauschale": one card per month with its state, days and amount, the warnings of
// open markers and of an unfinished previous month, and the ways to create, open and delete
// a month. Everything shown comes from the month cells.
class EhrenamtListScreen : public QWidget {
    Q_OBJECT
public:
    explicit EhrenamtListScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QPushButton* currentMonthButton() const { return fab_; }
    // The shown list (null while loading or on an error); parts found by object name.
    QWidget* listContent() const { return content_; }
    // "loading", "error" or "list".
    QString stateName() const;

    void openCurrentMonth();
    void pickOtherMonth();
    void confirmDelete(const EhrenamtDocumentData& record);

private:
    void rebuild();
    QWidget* buildCard(const EhrenamtDocumentData& record, QWidget* parent);
    void open(qint64 id);
    void showError(const QString& message);

    ProviderContainer& container_;
    AppBar* bar_;
    QStackedWidget* pages_;
    QWidget* loading_;
    QWidget* error_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QPushButton* fab_;
};

} // namespace velun
