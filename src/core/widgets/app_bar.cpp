/*
 * Lays the bar out as one row: back button, spacer, leading widgets, the title, which takes all
 * the spare width, and a box for the actions. The constructor reads the theme once for the
 * symbol's colour and the shadow. Widgets added later go into that row or box, and each addition
 * chains the Tab order anew. Whether the back button shows is settled on each show event, by
 * asking the Navigator around the bar where its screen stands.
 */
#include "core/widgets/app_bar.h"

#include "core/theme/app_theme.h"
#include "core/widgets/navigator.h"
#include "core/widgets/symbol_icon.h"
#include "core/access/tab_order.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace velun {

AppBar::AppBar(const QString& title, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("appBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(64);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);

    back_ = new QToolButton(this);
    back_->setIcon(symbolIcon(Symbol::Back, AppTheme::current().appBarForeground));
    back_->setIconSize(QSize(24, 24));
    back_->setToolTip(QStringLiteral("Zurück"));
    back_->setAccessibleName(QStringLiteral("Zurück"));
    back_->setAutoRaise(true);
    back_->hide();
    connect(back_, &QToolButton::clicked, this, [this] {
        // The navigator is looked up at the click, not kept, so the bar holds no pointer to it.
        // Index 0 is the bottom screen and is not popped.
        if (auto* nav = Navigator::of(this)) {
            const int index = nav->indexOfScreenHolding(this);
            if (index > 0)
                nav->popScreen(nav->widget(index));
        }
    });
    row->addWidget(back_);
    leadingSpace_ = new QWidget(this);
    leadingSpace_->setFixedWidth(0);
    row->addWidget(leadingSpace_);

    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    QFont f = title_->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    title_->setFont(f);
    title_->setText(title);
    row->addWidget(title_, 1);

    auto* actionBox = new QWidget(this);
    actions_ = new QHBoxLayout(actionBox);
    actions_->setContentsMargins(0, 0, 0, 0);
    row->addWidget(actionBox);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(AppTheme::current().appBarElevation * 3);
    shadow->setOffset(0, AppTheme::current().appBarElevation / 2.0);
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);
}

void AppBar::setTitle(const QString& title)
{
    title_->setText(title);
}

QString AppBar::title() const
{
    return title_->text();
}

void AppBar::setBackgroundColor(const QColor& color)
{
    if (!color.isValid()) {
        setStyleSheet({});
        return;
    }
    // The bar's white title and symbols must stay readable on a screen's own colour.
    const QColor behind = AppTheme::current().fill(color, AppTheme::current().appBarForeground);
    // The selector names this object, so the colour stays off the children; the title is a QFrame
    // too, by way of QLabel.
    setStyleSheet(QStringLiteral("QFrame#appBar { background-color: %1; }").arg(behind.name()));
}

void AppBar::addActionWidget(QWidget* action)
{
    action->setParent(this);
    // The layout moves the widget on to the box it manages, which becomes its parent.
    actions_->addWidget(action);
    chainStops();
}

void AppBar::addLeadingWidget(QWidget* widget)
{
    widget->setParent(this);
    auto* row = static_cast<QHBoxLayout*>(layout());
    // Inserting at the title's index puts several leading widgets in the order they were added.
    row->insertWidget(row->indexOf(title_), widget);
    chainStops();
}

void AppBar::chainStops()
{
    // A screen adds its actions after it has made what lies below the bar; the keyboard still
    // meets the bar first, from left to right.
    chainLayoutStops(layout());
}

void AppBar::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    updateBackButton();
}

void AppBar::updateBackButton()
{
    auto* nav = Navigator::of(this);
    // The bar already counts as visible during its show event, so isVisible() below reflects this
    // call. With actions 96 wide and a back button of 40, the spacer becomes 56; with narrower
    // actions it is 0.
    back_->setVisible(nav && nav->indexOfScreenHolding(this) > 0);
    // Keeps the title centred against the actions on the other side.
    leadingSpace_->setFixedWidth(qMax(0, actions_->sizeHint().width() - (back_->isVisible() ? back_->sizeHint().width() : 0)));
}

} // namespace velun
