/*
 * Lists the numbers with a phone symbol each and closes as accepted once one is picked. A mouse
 * click and an activation by keyboard both store the row's number in chosen_ before accept(), so a
 * caller can read it as soon as the dialog has finished. Dismissing the dialog leaves chosen_
 * unset.
 */
#include "core/widgets/number_choice_dialog.h"

#include "core/theme/app_theme.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace velun {

namespace {

// A phone symbol drawn from the font, so it needs no icon theme.
QIcon phoneIcon(const QFont& font, const QColor& color)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont f = font;
    f.setPointSizeF(AppTheme::textPoints(18));
    p.setFont(f);
    p.setPen(color);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("\u260E"));
    return QIcon(pixmap);
}

} // namespace

NumberChoiceDialog::NumberChoiceDialog(const QString& title, const QStringList& numbers, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("title"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(AppTheme::textPoints(18));
    heading->setFont(f);
    layout->addWidget(heading);

    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("numbers"));
    list->setFrameShape(QFrame::NoFrame);
    list->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // Drawn once, and shared by the rows, in the palette's text colour.
    const QIcon phone = phoneIcon(font(), palette().color(QPalette::Text));
    for (const QString& n : numbers) {
        auto* item = new QListWidgetItem(phone, n, list);
        item->setData(Qt::UserRole, n);
    }
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        chosen_ = item->data(Qt::UserRole).toString();
        accept();
    });
    connect(list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // Depending on the platform's style, one click can emit itemClicked and then
        // itemActivated. The first has already set chosen_, so the second does not accept again.
        if (!chosen_) {
            chosen_ = item->data(Qt::UserRole).toString();
            accept();
        }
    });
    layout->addWidget(list);
}

} // namespace velun
