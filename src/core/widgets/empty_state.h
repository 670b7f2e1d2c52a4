#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;

namespace velun {

// A centred hint where a list has nothing to show: a large grey symbol, title and subtitle.
// A screen reader hears it as a notification named by its title and described by its subtitle,
// when it shows, and again when its texts change while it is shown; a hint kept in place says
// nothing new.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QIcon& symbol, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle);

    QLabel* symbolLabel() const { return symbol_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

private:
    QLabel* symbol_;
    QLabel* title_;
    QLabel* subtitle_;
};

} // namespace velun
