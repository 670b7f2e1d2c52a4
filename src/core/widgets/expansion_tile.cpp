/*
 * Joins a pressable header and a body under one flag, expanded_. A press on the header and a
 * caller's setExpanded() take the same path, which shows or hides the body, tells the header,
 * redraws the chevron and then emits expandedChanged. Content for the body is added through
 * bodyLayout().
 */
#include "core/widgets/expansion_tile.h"

#include "core/theme/app_theme.h"
#include "core/widgets/pressable_frame.h"
#include "core/widgets/symbol_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velun {

namespace {
QColor grey()
{
    return AppTheme::current().mutedText;
}
}

ExpansionTile::ExpansionTile(const QIcon& symbol, const QString& title, bool initiallyExpanded, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new PressableFrame(this);
    header_->setFocusDrawnInside(true);
    header_->setObjectName(QStringLiteral("tileHeader"));
    connect(header_, &PressableFrame::pressed, this, [this] { setExpanded(!expanded_); });
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(16);
    // Without a symbol no label is created, so the title starts at the margin with no gap before
    // it.
    if (!symbol.isNull()) {
        auto* symbolLabel = new QLabel(header_);
        symbolLabel->setPixmap(symbol.pixmap(24, 24));
        row->addWidget(symbolLabel);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(title, header_);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    QFont tf = title_->font();
    tf.setBold(true);
    title_->setFont(tf);
    texts->addWidget(title_);
    subtitle_ = new QLabel(header_);
    subtitle_->setTextFormat(Qt::PlainText);
    QFont sf = subtitle_->font();
    sf.setPointSizeF(AppTheme::textPoints(12));
    subtitle_->setFont(sf);
    subtitle_->setStyleSheet(QStringLiteral("color: %1;").arg(grey().name()));
    // A hidden label takes no room in the layout, so the title stands alone until setSubtitle()
    // brings text.
    subtitle_->hide();
    texts->addWidget(subtitle_);
    // The stretch gives the texts all spare width and pushes the chevron to the right edge.
    row->addLayout(texts, 1);
    chevron_ = new QLabel(header_);
    row->addWidget(chevron_);
    column->addWidget(header_);

    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(16, 0, 16, 12);
    bodyLayout_->setSpacing(8);
    column->addWidget(body_);

    chevronColor_ = grey();
    // Applied by hand, not through setExpanded(): expanded_ starts as false, so a call with false
    // would return early and leave the body showing and the chevron blank. It also means that
    // construction emits no signal.
    expanded_ = initiallyExpanded;
    body_->setVisible(expanded_);
    header_->setExpandedState(expanded_);
    updateChevron();
}

void ExpansionTile::setChevronColor(const QColor& color)
{
    chevronColor_ = color;
    updateChevron();
}

void ExpansionTile::updateChevron()
{
    chevron_->setPixmap(symbolIcon(expanded_ ? Symbol::ExpandLess : Symbol::ExpandMore, chevronColor_).pixmap(24, 24));
}

void ExpansionTile::setSubtitle(const QString& subtitle)
{
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}

void ExpansionTile::setExpanded(bool expanded)
{
    // An unchanged state emits nothing, so a slot may set the same state again without causing a
    // loop.
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    body_->setVisible(expanded);
    header_->setExpandedState(expanded);
    updateChevron();
    // Emitted last, so slots find the body, header and chevron already in the new state.
    Q_EMIT expandedChanged(expanded);
}

} // namespace velun
