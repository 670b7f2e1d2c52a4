#pragma once

#include "core/widgets/bottom_sheet.h"

#include <QColor>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace velun {

// Choose any number of values of one member field. The working selection changes only
// inside the sheet; the confirm button hands it to the change action, any other way of
// closing discards it.
class MultiSelectFilterSheet : public BottomSheet {
    Q_OBJECT
public:
    // The chosen values, in the order in which they were chosen.
    using ChangeAction = std::function<void(const QStringList& selection)>;

    MultiSelectFilterSheet(const QString& title, const QStringList& options, const QStringList& selected,
                           const QColor& accent, ChangeAction onChanged, QWidget* parent);

    // Opens the sheet over `parent`'s window without blocking; it deletes itself when closed.
    static MultiSelectFilterSheet* open(QWidget* parent, const QString& title, const QStringList& options,
                                        const QStringList& selected, const QColor& accent, ChangeAction onChanged);

    QStringList workingSelection() const { return selected_; }
    QStringList listedOptions() const { return listed_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search(const QString& text);
    void toggle(QListWidgetItem* item);
    void itemTicked(QListWidgetItem* item);
    void selectNone();
    void selectAll();
    void tellChoice();
    void confirm();
    void refreshList();
    void refreshButton();

    QStringList options_;
    QStringList selected_;
    QStringList listed_;
    ChangeAction onChanged_;
    QLineEdit* search_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

} // namespace velun
