/*
 * Lists days that still need input, one bullet line per day in the order given, with OK as the
 * only button. line() words the reason for each day. The dialog does not filter the list, so
 * callers pass only days that are incomplete.
 */
#include "presentation/ehrenamt/widgets/incomplete_days_dialog.h"

#include "core/widgets/dialog_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velun {

IncompleteDaysDialog::IncompleteDaysDialog(const QList<EhrenamtDay>& days, QWidget* parent) : QDialog(parent)
{
    QVBoxLayout* column = addDialogFrame(this, QStringLiteral("Tage unvollständig"));
    column->addWidget(dialogExplanation(
        QStringLiteral("Bitte ergänze folgende Tage, bevor du exportierst oder abschließt:"), this));
    QStringList lines;
    for (const EhrenamtDay& d : days)
        lines << line(d);
    list_ = new QLabel(lines.join(QLatin1Char('\n')), this);
    list_->setObjectName(QStringLiteral("days"));
    list_->setTextFormat(Qt::PlainText);
    list_->setWordWrap(true);
    column->addWidget(list_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setProperty("variant", QStringLiteral("text"));
    ok_->setDefault(true);
    buttons->addWidget(ok_);
    column->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

// The first matching case wins: a marked day reads as marked even when its hours are missing too,
// and an unmarked day without category and reason names only the hours. The last case is what
// remains; day.reason itself is not looked at.
QString IncompleteDaysDialog::line(const EhrenamtDay& day)
{
    QString reason;
    if (day.marker)
        reason = QStringLiteral("als „später ergänzen\" markiert");
    else if (!day.category)
        reason = QStringLiteral("Stundenangabe fehlt");
    else
        reason = QStringLiteral("Grund fehlt");
    return QStringLiteral("•  Tag %1: %2").arg(day.day).arg(reason);
}

} // namespace velun
