#pragma once

#include "core/widgets/bottom_sheet.h"
#include "domain/models/ehrenamt_day.h"

#include <QFuture>
#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace velun {

class ProviderContainer;

// "Tag erfassen": category, reason and marker of one day. Accepted with the entered day, or
// with an empty day when the entry was deleted; anything else is a cancel.
class QuickEntrySheet : public BottomSheet {
    Q_OBJECT
public:
    QuickEntrySheet(int day, int month, int year, const std::optional<EhrenamtDay>& current, QWidget* parent);

    std::optional<EhrenamtDay> result() const { return result_; }

    QLabel* titleLabel() const { return title_; }
    QToolButton* deleteButton() const { return delete_; }
    QPushButton* bisVierButton() const { return bisVier_; }
    QPushButton* ueberVierButton() const { return ueberVier_; }
    QPlainTextEdit* reasonEdit() const { return reason_; }
    QWidget* hint() const { return hint_; }
    QCheckBox* markerBox() const { return marker_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

    bool canSave() const;
    bool showsHint() const;

private:
    void chooseCategory(EhrenamtCategory category);
    void update();
    void save();
    void confirmDelete();
    void fitReasonHeight();

    int day_;
    std::optional<EhrenamtCategory> category_;
    bool markerOn_ = false;
    std::optional<EhrenamtDay> result_;
    QLabel* title_;
    QToolButton* delete_ = nullptr;
    QPushButton* bisVier_;
    QPushButton* ueberVier_;
    QPlainTextEdit* reason_;
    QWidget* hint_;
    QCheckBox* marker_;
    QPushButton* cancel_;
    QPushButton* save_;
};

// Opens the sheet for one day; yields the entered day, an empty day after "Eintrag löschen",
// or none when it was cancelled or dismissed.
QFuture<std::optional<EhrenamtDay>> showEhrenamtQuickEntry(QWidget* context, int day,
    const std::optional<EhrenamtDay>& current, int month, int year);

// Today's entry without opening the month: creates the current month when needed, opens the
// sheet for today and stores what it yields.
QFuture<void> recordEhrenamtToday(QWidget* context, ProviderContainer& container);

} // namespace velun
