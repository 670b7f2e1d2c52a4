#pragma once

#include "core/widgets/pressable_frame.h"

#include <QIcon>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace velun {

// A list tile that opens to show its body: a coloured symbol (none for a null icon), a bold
// title with a small grey subtitle below, and a chevron; the heading is a button that toggles it.
class ExpansionTile : public QWidget {
    Q_OBJECT
public:
    ExpansionTile(const QIcon& symbol, const QString& title, bool initiallyExpanded, QWidget* parent = nullptr);

    void setSubtitle(const QString& subtitle);
    // The chevron is grey unless a screen gives it its accent.
    void setChevronColor(const QColor& color);
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    PressableFrame* header() const { return header_; }
    QWidget* body() const { return body_; }
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* subtitleLabel() const { return subtitle_; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    void updateChevron();

    bool expanded_ = false;
    QColor chevronColor_;
    PressableFrame* header_;
    QLabel* title_;
    QLabel* subtitle_;
    QLabel* chevron_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
};

} // namespace velun
