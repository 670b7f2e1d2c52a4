#pragma once

#include <QHash>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velun {

class AppBar;
class ProviderContainer;

// The data hub of the active data mode: where its data comes from ("Datenstand"), the import
// screens of the mode, the phone-list import, the volunteer screens ("og" only), and
// deleting everything the imports brought into the mode.
class DataManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit DataManagementScreen(ProviderContainer& container, QWidget* parent = nullptr);

    AppBar* appBar() const { return bar_; }
    QWidget* statusCard() const { return status_; }
    QPushButton* deleteButton() const { return delete_; }
    // The titles of the import and volunteer cards, top to bottom.
    QStringList cardTitles() const;
    // Opens the card with that title (as a tap does).
    void openCard(const QString& title);
    // The card with that title, or none.
    QWidget* card(const QString& title) const { return cardWidgets_.value(title); }

private:
    void rebuild();
    void updateStatus();
    void askDelete();
    void deleteData(const QString& mode);
    void addCard(QVBoxLayout* column, const QColor& color, int icon, const QString& title, const QString& subtitle,
        std::function<void()> open);

    ProviderContainer& container_;
    AppBar* bar_;
    QWidget* body_ = nullptr;
    QWidget* status_ = nullptr;
    QVBoxLayout* statusRows_ = nullptr;
    QPushButton* delete_ = nullptr;
    QString mode_;
    QList<std::pair<QString, std::function<void()>>> cards_;
    QHash<QString, QWidget*> cardWidgets_;
};

} // namespace velun
