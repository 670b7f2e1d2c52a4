#pragma once

#include "domain/services/birthday_service.h"
#include "presentation/dashboard/widgets/congrats_list_dialog.h"

#include <QDate>

class QLabel;

namespace velun {

// The birthdays of the chosen period, by day, with the same actions as the card's rows. The
// title and the list follow the period and its cell.
class BirthdayOverviewDialog : public CongratsListDialog {
    Q_OBJECT
public:
    BirthdayOverviewDialog(ProviderContainer& container, const QColor& color, const QString& filterKey, bool isLf,
                           QWidget* parent);

    QString title() const;
    QToolButton* tuneButton() const { return tune_; }

private:
    void updateTitle();
    void updateBody();
    void onAction(int source, const QString& key) override;
    void onPerson(int source) override;

    QString filterKey_;
    bool isLf_;
    QLabel* title_;
    QToolButton* tune_;
    // The list's people, by the entries' source index: they point into `shown_`, whose rows are
    // shared with the cell and never change.
    BirthdaysByDate shown_;
    QList<const MemberData*> people_;
};

} // namespace velun
