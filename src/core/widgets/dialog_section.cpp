/*
 * Builds a heading row that works as a button above a body holding the given children, and folds
 * that body in and out. A press on the heading goes through setExpanded, which sets the stored
 * state, the body's visibility, the heading's reported state and the chevron together, so they
 * cannot drift apart.
 */
#include "core/widgets/dialog_section.h"

#include "core/theme/app_theme.h"

#include "core/widgets/pressable_frame.h"
#include "core/widgets/symbol_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velun {

namespace {
QColor symbolGrey()
{
    return AppTheme::current().mutedText;
}
}

DialogSection::DialogSection(const QString& title, const QIcon& symbol, const QList<QWidget*>& children,
                             QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new PressableFrame(this);
    header_->setFocusDrawnInside(true);
    connect(header_, &PressableFrame::pressed, this, [this] { setExpanded(!expanded_); });
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(4, 8, 4, 8);
    auto* symbolLabel = new QLabel(header_);
    symbolLabel->setPixmap(tintedPixmap(symbol, 20, symbolGrey(), devicePixelRatioF()));
    row->addWidget(symbolLabel);
    auto* titleLabel = new QLabel(title, header_);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont tf = titleLabel->font();
    tf.setPointSizeF(AppTheme::textPoints(14));
    tf.setBold(true);
    titleLabel->setFont(tf);
    titleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().ink(QColor(0x61, 0x61, 0x61)).name()));
    row->addWidget(titleLabel, 1);
    chevron_ = new QLabel(header_);
    row->addWidget(chevron_);
    column->addWidget(header_);

    body_ = new QWidget(this);
    auto* bodyColumn = new QVBoxLayout(body_);
    bodyColumn->setContentsMargins(8, 0, 0, 8);
    // The layout makes body_ the parent of each child, so hiding body_ hides them all and they are
    // deleted with it.
    for (QWidget* child : children)
        bodyColumn->addWidget(child);
    column->addWidget(body_);

    // Brings body, heading and chevron in line with the initial false; expandedChanged stays
    // silent, as nothing changed.
    setExpanded(false);
}

void DialogSection::setExpanded(bool expanded)
{
    // Compared before expanded_ is overwritten: a second setExpanded(true) refreshes the parts but
    // emits nothing.
    const bool changed = expanded != expanded_;
    expanded_ = expanded;
    body_->setVisible(expanded);
    header_->setExpandedState(expanded);
    chevron_->setPixmap(symbolIcon(expanded ? Symbol::ExpandLess : Symbol::ExpandMore, symbolGrey()).pixmap(20, 20));
    if (changed)
        Q_EMIT expandedChanged(expanded);
}

} // namespace velun
