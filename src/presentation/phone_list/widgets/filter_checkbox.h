#pragma once

#include "core/widgets/symbol_icon.h"

#include <QColor>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace velun {

// A check box of the phone list's filter area in its own colour, with a small symbol and a
// label that take the colour while ticked and are grey otherwise; the label toggles too.
class FilterCheckbox : public QWidget {
    Q_OBJECT
public:
    FilterCheckbox(const QString& label, Symbol symbol, const QColor& colour, QWidget* parent = nullptr);

    bool isChecked() const;
    // Shows the value without telling anyone.
    void setChecked(bool on);
    QCheckBox* checkBox() const { return box_; }
    QLabel* label() const { return label_; }

Q_SIGNALS:
    void toggled(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    Symbol symbol_;
    QColor colour_;
    QCheckBox* box_;
    QLabel* icon_;
    QLabel* label_;
};

} // namespace velun
