#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace velun {

// A label and value line of the member card. Its value can be copied to the clipboard from
// the context menu ("Kopieren") or with the copy keys while the line has the focus; the
// copy is confirmed with "<label> kopiert".
class MemberCardRow : public QFrame {
    Q_OBJECT
public:
    MemberCardRow(const QString& label, const QString& value, bool copyable, QWidget* parent = nullptr);

    QString label() const { return label_; }
    QString value() const { return value_; }
    // Shows a new value in the line as it stands.
    void setValue(const QString& value);
    QLabel* labelLabel() const { return labelLabel_; }
    QLabel* valueLabel() const { return valueLabel_; }
    // Puts the value on the clipboard and confirms it.
    void copyValue();

    // The label column: the design's 120 at the body size, growing with the font, and never
    // narrower than the label's longest word, which cannot wrap.
    int labelColumnWidth() const;
    // Lines of one section share the widest of their columns, so their values stand in line.
    void setLabelColumnWidth(int width);
    static void alignLabelColumns(const QList<MemberCardRow*>& rows);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString label_;
    QString value_;
    bool copyable_;
    QLabel* labelLabel_;
    QLabel* valueLabel_;
};

} // namespace velun
