#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velun {

class AppBar;
class BoardMemberCard;
class ProviderContainer;

// The board of the active data mode ("Vorstand" in og, "Fraktionsmitglieder" in lf): the
// board jubilees ahead, one card per holder, an edit mode for ordering, editing and ending
// terms, the jubilee settings, one e-mail to the whole board and adding a holder.
class BoardScreen : public QWidget {
    Q_OBJECT
public:
    explicit BoardScreen(ProviderContainer& container, QWidget* parent = nullptr);

    bool isLf() const { return lf_; }
    bool editMode() const { return editMode_; }
    void setEditMode(bool on);
    AppBar* appBar() const { return bar_; }
    QToolButton* jubileeAction() const { return jubileeAction_; }
    QToolButton* editAction() const { return editAction_; }
    QToolButton* exportAction() const { return exportAction_; }
    QToolButton* emailAction() const { return emailAction_; }
    QPushButton* addButton() const { return add_; }
    QList<BoardMemberCard*> cards() const;
    QWidget* jubileeCard() const { return jubileeCard_; }
    // The centred text in place of the list (empty board, error); empty while the list shows.
    QString messageText() const;

    void exportBoard();
    void emailAll();
    void openAddScreen();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void move(qint64 id, bool up);

    ProviderContainer& container_;
    bool lf_;
    bool editMode_ = false;
    AppBar* bar_;
    QToolButton* jubileeAction_;
    QToolButton* editAction_;
    QToolButton* exportAction_;
    QToolButton* emailAction_;
    QStackedWidget* pages_;
    QLabel* message_;
    QScrollArea* scroll_;
    QWidget* list_ = nullptr;
    QWidget* jubileeCard_ = nullptr;
    QPushButton* add_;
};

} // namespace velun
