#pragma once

#include "core/widgets/pressable_frame.h"

#include <QColor>
#include <QStringList>
#include <functional>

class QLabel;
class QToolButton;

namespace velun {

// An outlined box with a label that shows the chosen values of one member field ("Alle",
// "Nord, Sued" or "3 ausgewählt"); pressing it opens MultiSelectFilterSheet, the clear button
// empties the choice. Assistive tools read the label as its name and the choice as its description.
class MultiSelectFilterField : public PressableFrame {
    Q_OBJECT
public:
    using ChangeAction = std::function<void(const QStringList& selection)>;

    MultiSelectFilterField(const QString& label, const QStringList& options, const QStringList& selected,
                           const QColor& accent, ChangeAction onChanged, QWidget* parent = nullptr);

    void setOptions(const QStringList& options);
    void setSelection(const QStringList& selected);
    void setAccentColor(const QColor& accent);
    // The frame while not focused; grey unless a screen names its own.
    void setFrameColor(const QColor& color);
    // The text shown when nothing is chosen ("Alle" unless a screen names its own).
    void setEmptyText(const QString& text);

    // The options in the order the sheet lists them.
    QStringList sortedOptions() const;
    // The box's content before eliding.
    QString displayText() const;

    // Opens the sheet; also what a click does.
    void openSheet();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void applyAccent();
    void clear();

    QString label_;
    QStringList options_;
    QStringList selected_;
    QColor accent_;
    QColor frame_{0x9E, 0x9E, 0x9E};
    ChangeAction onChanged_;
    QString emptyText_;
    QLabel* caption_ = nullptr;
    QLabel* value_ = nullptr;
    QToolButton* endButton_ = nullptr;
};

} // namespace velun
