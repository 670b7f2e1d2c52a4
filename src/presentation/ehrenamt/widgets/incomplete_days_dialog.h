#pragma once

#include "domain/models/ehrenamt_day.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace velun {

// "Tage unvollständig": which days still lack hours or a reason, or are marked for later.
class IncompleteDaysDialog : public QDialog {
    Q_OBJECT
public:
    IncompleteDaysDialog(const QList<EhrenamtDay>& days, QWidget* parent);
    QLabel* listLabel() const { return list_; }
    QPushButton* okButton() const { return ok_; }

    // "•  Tag 3: Grund fehlt"
    static QString line(const EhrenamtDay& day);

private:
    QLabel* list_;
    QPushButton* ok_;
};

} // namespace velun
