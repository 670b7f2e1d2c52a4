#pragma once

#include "data/database/tables/member_changes_table.h"

#include <QString>
#include <QWidget>
#include <optional>

class QPainter;

namespace velun {

// The German label of a tracked member field ("emailPrivate" -> "E-Mail privat"); an unknown
// key is shown as it is, an absent one as "".
QString changeFieldLabel(const std::optional<QString>& key);

// What one "modified" row shows: the field's label, the old and the new value ("—" when empty).
struct ChangeLineTexts {
    QString label;
    QString oldValue;
    QString newValue;
};
ChangeLineTexts changeLineTexts(const MemberChangeData& row);

// One change as a line: the label in a muted column, then the old value struck through in red,
// "  →  " and the new value in semi-bold. Shared by the changes screen (painted in its list)
// and the banner on the member card.
namespace change_line {
constexpr int fontPixels = 12;
// The label column: 110 at the body size, growing with the font.
int labelWidth();
int height();
void paint(QPainter* painter, const QRect& rect, const ChangeLineTexts& texts, const QColor& textColor,
    const QColor& mutedColor);
} // namespace change_line

class ChangeLine : public QWidget {
    Q_OBJECT
public:
    explicit ChangeLine(const MemberChangeData& row, QWidget* parent = nullptr);

    const ChangeLineTexts& texts() const { return texts_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChangeLineTexts texts_;
};

} // namespace velun
