#pragma once

#include "core/widgets/pressable_frame.h"

#include <QIcon>
#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;

namespace velun {

// A collapsible part of a dialog, collapsed at first: a heading row with symbol and title;
// the heading is a button, and opening it shows the children below.
class DialogSection : public QWidget {
    Q_OBJECT
public:
    DialogSection(const QString& title, const QIcon& symbol, const QList<QWidget*>& children,
                  QWidget* parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    PressableFrame* header() const { return header_; }
    QWidget* body() const { return body_; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    bool expanded_ = false;
    PressableFrame* header_;
    QLabel* chevron_;
    QWidget* body_;
};

} // namespace velun
