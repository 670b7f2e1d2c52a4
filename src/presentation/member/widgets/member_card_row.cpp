#include "presentation/member/widgets/member_card_row.h"

#include "core/theme/app_theme.h"
#include "core/widgets/snack_bar_host.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

#include <algorithm>

namespace velun {

MemberCardRow::MemberCardRow(const QString& label, const QString& value, bool copyable, QWidget* parent)
    : QFrame(parent)
    , label_(label)
    , value_(value)
    , copyable_(copyable)
{
    setObjectName(QStringLiteral("memberCardRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(8);
    labelLabel_ = new QLabel(label, this);
    labelLabel_->setTextFormat(Qt::PlainText);
    labelLabel_->setWordWrap(true);
    labelLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labelLabel_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().onSurfaceVariant.name()));
    labelLabel_->setFixedWidth(labelColumnWidth());
    row->addWidget(labelLabel_);
    valueLabel_ = new QLabel(value, this);
    valueLabel_->setTextFormat(Qt::PlainText);
    valueLabel_->setWordWrap(true);
    valueLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(valueLabel_, 1);
    if (copyable_) {
        setFocusPolicy(Qt::StrongFocus);
        // A stop of the keyboard, to copy from: read as the line it is.
        setAccessibleName(label + QStringLiteral(": ") + value);
        setAccessibleDescription(QStringLiteral("Mit Strg+C kopieren"));
        setStyleSheet(QStringLiteral("#memberCardRow { border-radius: 6px; }"
                                     "#memberCardRow:focus { background-color: %1; }")
                          .arg(AppTheme::current().surfaceVariant.name()));
    }
}

int MemberCardRow::labelColumnWidth() const
{
    const QFontMetrics metrics = labelLabel_->fontMetrics();
    int widest = AppTheme::textLength(120);
    for (const QString& word : label_.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word) + 2);
    return widest;
}

void MemberCardRow::setLabelColumnWidth(int width)
{
    labelLabel_->setFixedWidth(width);
}

void MemberCardRow::alignLabelColumns(const QList<MemberCardRow*>& rows)
{
    int widest = 0;
    for (const MemberCardRow* r : rows)
        widest = std::max(widest, r->labelColumnWidth());
    for (MemberCardRow* r : rows)
        r->setLabelColumnWidth(widest);
}

void MemberCardRow::setValue(const QString& value)
{
    value_ = value;
    valueLabel_->setText(value);
}

void MemberCardRow::copyValue()
{
    QApplication::clipboard()->setText(value_);
    if (auto* host = SnackBarHost::forContext(this)) {
        SnackBarRequest request;
        request.text = label_ + QStringLiteral(" kopiert");
        request.durationMs = 2000;
        host->enqueue(std::move(request));
    }
}

void MemberCardRow::contextMenuEvent(QContextMenuEvent* event)
{
    if (!copyable_) {
        QFrame::contextMenuEvent(event);
        return;
    }
    // Not a child of the row: the card may rebuild (and drop this row) while the menu is open.
    QMenu menu;
    menu.setAccessibleName(label_);
    menu.addAction(QStringLiteral("Kopieren"), this, [this] { copyValue(); });
    menu.exec(event->globalPos());
}

void MemberCardRow::keyPressEvent(QKeyEvent* event)
{
    if (copyable_ && event->matches(QKeySequence::Copy)) {
        copyValue();
        return;
    }
    QFrame::keyPressEvent(event);
}

void MemberCardRow::mousePressEvent(QMouseEvent* event)
{
    if (copyable_)
        setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(event);
}

} // namespace velun
