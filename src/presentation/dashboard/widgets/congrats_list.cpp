/*
 * Shows headings and people in one list without a widget per row: the model holds the entries, the
 * delegate measures and paints them, and the view turns mouse positions into presses. The action
 * buttons are only painted, so painting, hit testing and the row-action overrides take their place
 * from the delegate's static buttonRect. A mouse release ends in pressRow, which reports the
 * person by the caller's source index and an action by its key.
 */
#include "presentation/dashboard/widgets/congrats_list.h"

#include "core/theme/app_theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace velun {

namespace {

constexpr int margin = 10;
constexpr int buttonSize = 32;
constexpr int lineGap = 2;

QFont lineFont(const QFont& base, CongratsEntry::LineStyle style)
{
    QFont f = base;
    if (style == CongratsEntry::LineStyle::Name)
        f.setWeight(QFont::Medium);
    if (style == CongratsEntry::LineStyle::Small)
        f.setPointSizeF(f.pointSizeF() * 0.85);
    return f;
}

QFont headingFont(const QFont& base)
{
    QFont f = base;
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    return f;
}

// Each line is measured in its own style's font and followed by one gap, the last line included.
// paint moves down by the same steps, so a change to one needs the other, or the buttons slide
// into the text.
int textHeight(const CongratsEntry& e, const QFont& font)
{
    int h = 0;
    for (const auto& line : e.lines)
        h += QFontMetrics(lineFont(font, line.style)).height() + lineGap;
    return h;
}

} // namespace

void CongratsListModel::setEntries(QList<CongratsEntry> entries)
{
    // A full reset makes the view drop its indexes and measure the rows again. References handed
    // out by entry() end with the old list.
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

int CongratsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant CongratsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    const CongratsEntry& e = entries_[index.row()];
    // The delegate paints straight from the entry; this text serves readers of the model, such as
    // assistive tools. A person's lines become one text with line breaks between them.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (e.kind == CongratsEntry::Kind::Heading)
            return e.heading;
        QStringList texts;
        for (const auto& line : e.lines)
            texts << line.text;
        return texts.join(u'\n');
    }
    return {};
}

CongratsListDelegate::CongratsListDelegate(const CongratsListModel* model, QColor accent, QObject* parent)
    : QStyledItemDelegate(parent)
    , model_(model)
    , accent_(AppTheme::current().ink(accent))
{
}

QRect CongratsListDelegate::buttonRect(const QRect& row, const CongratsEntry& entry, int action, const QFont& font)
{
    // A heading or an index out of range gets an empty rectangle, which contains no point, so hit
    // tests need no check of their own.
    if (entry.kind != CongratsEntry::Kind::Person || action < 0 || action >= entry.actions.size())
        return {};
    const int top = row.top() + margin + textHeight(entry, font);
    // Buttons follow each other every 36 pixels: in a row starting at x = 0, action 0 begins at
    // 10, action 1 at 46 and action 2 at 82.
    return QRect(row.left() + margin + action * (buttonSize + 4), top, buttonSize, buttonSize);
}

QSize CongratsListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CongratsEntry& e = model_->entry(index.row());
    if (e.kind == CongratsEntry::Kind::Heading)
        return QSize(200, QFontMetrics(headingFont(option.font)).height() + 18);
    const int buttons = e.actions.isEmpty() ? 0 : buttonSize + 2;
    // A person with actions needs the text height plus 58: 20 for the margins, 34 for the button
    // strip and 4 more. Without actions it is the text height plus 24.
    return QSize(200, 2 * margin + textHeight(e, option.font) + buttons + 4);
}

void CongratsListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const CongratsEntry& e = model_->entry(index.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (e.kind == CongratsEntry::Kind::Heading) {
        p->setFont(headingFont(option.font));
        p->setPen(accent_);
        // Of the 18 pixels sizeHint adds to a heading, 12 go above the text and 6 remain below,
        // which keeps it closer to the rows it introduces.
        p->drawText(option.rect.adjusted(4, 12, -4, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, e.heading);
        p->restore();
        return;
    }
    const QRect card = option.rect.adjusted(2, 2, -2, -2);
    const ThemeData& theme = AppTheme::current();
    p->setPen(theme.dividerColor);
    p->setBrush(theme.tint(option.state & QStyle::State_MouseOver ? QColor(0xF5F5F5) : QColor(Qt::white)));
    p->drawRoundedRect(card, 10, 10);
    int y = option.rect.top() + margin;
    for (const auto& line : e.lines) {
        const QFont f = lineFont(option.font, line.style);
        const int h = QFontMetrics(f).height();
        p->setFont(f);
        p->setPen(line.style == CongratsEntry::LineStyle::Accent ? accent_
                : line.style == CongratsEntry::LineStyle::Small ? theme.mutedText
                                                                 : option.palette.color(QPalette::Text));
        const QRect r(option.rect.left() + margin, y, option.rect.width() - 2 * margin, h);
        // Each line is cut with an ellipsis at the row's inner width, because the row height
        // allows for no wrapping.
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetrics(f).elidedText(line.text, Qt::ElideRight, r.width()));
        y += h + lineGap;
    }
    for (int i = 0; i < e.actions.size(); ++i) {
        const QRect b = buttonRect(option.rect, e, i, option.font);
        // The icon is drawn 20 pixels wide inside the 32-pixel rectangle; the whole rectangle
        // still counts as the button when pressed.
        dashboardIcon(e.actions[i].icon, accent_).paint(p, b.adjusted(6, 6, -6, -6));
    }
    // Drawn last, so that neither the card's fill nor the icons cover the focus mark.
    RowActionsView::paintFocus(p, option, index, card, 10);
    p->restore();
}

CongratsListView::CongratsListView(QColor accent, QWidget* parent)
    : RowActionsView(parent)
    , model_(new CongratsListModel(this))
{
    setModel(model_);
    setItemDelegate(new CongratsListDelegate(model_, std::move(accent), this));
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // Headings and people with differing numbers of lines vary in height, so the view must not
    // take one row's size for all.
    setUniformItemSizes(false);
    setSpacing(2);
}

// The height is computed once from the rows present now, so call this after setEntries, and again
// whenever the entries change. Spacing counts on both sides of a row: with a spacing of 2, each
// adds its size hint plus 4.
void CongratsListView::fitToContents()
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int height = 2 * frameWidth();
    for (int row = 0; row < model_->rowCount(); ++row)
        height += sizeHintForRow(row) + 2 * spacing();
    setFixedHeight(height);
}

QSize CongratsListView::sizeHint() const
{
    const QSize base = QListView::sizeHint();
    return {std::max(base.width(), 480), base.height()};
}

int CongratsListView::actionAt(int row, const QPoint& pos) const
{
    const CongratsEntry& e = model_->entry(row);
    const QRect rect = visualRect(model_->index(row));
    for (int i = 0; i < e.actions.size(); ++i) {
        // The view's font() is the one the delegate receives in its style option, so this
        // rectangle matches the painted button.
        if (CongratsListDelegate::buttonRect(rect, e, i, font()).contains(pos))
            return i;
    }
    return -1;
}

QRect CongratsListView::buttonRect(int row, const QString& key) const
{
    const CongratsEntry& e = model_->entry(row);
    for (int i = 0; i < e.actions.size(); ++i) {
        if (e.actions[i].key == key)
            return CongratsListDelegate::buttonRect(visualRect(model_->index(row)), e, i, font());
    }
    return {};
}

bool CongratsListView::isRowPressable(int row) const
{
    return row >= 0 && row < model_->rowCount() && model_->entry(row).kind == CongratsEntry::Kind::Person;
}

int CongratsListView::rowActionCount(int row) const
{
    // Headings and rows out of range count as having no actions. rowActionName and rowActionRect
    // rely on this to reject such rows before they index the entries.
    return isRowPressable(row) ? int(model_->entry(row).actions.size()) : 0;
}

QString CongratsListView::rowActionName(int row, int action) const
{
    return action >= 0 && action < rowActionCount(row) ? model_->entry(row).actions[action].tooltip : QString();
}

QRect CongratsListView::rowActionRect(int row, int action) const
{
    if (action < 0 || action >= rowActionCount(row))
        return {};
    return CongratsListDelegate::buttonRect(visualRect(model_->index(row)), model_->entry(row), action, font());
}

void CongratsListView::pressRow(int row, int action)
{
    if (!isRowPressable(row))
        return;
    const CongratsEntry& e = model_->entry(row);
    // Copies: the handlers may replace the entries.
    const int source = e.source;
    // An action index outside the list, -1 included, means the person and not a button.
    if (action >= 0 && action < e.actions.size())
        Q_EMIT actionTriggered(source, QString(e.actions[action].key));
    else
        Q_EMIT personTriggered(source);
}

void CongratsListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // Between the buttons actionAt gives -1, which pressRow takes as a press on the person; a
    // press on a heading ends there without a signal.
    if (index.isValid())
        pressRow(index.row(), actionAt(index.row(), event->position().toPoint()));
}

bool CongratsListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const int action = actionAt(index.row(), help->pos());
            if (action >= 0) {
                QToolTip::showText(help->globalPos(), model_->entry(index.row()).actions[action].tooltip, viewport());
                return true;
            }
        }
        // Away from a button, an old tooltip is taken down and the event counts as handled, so the
        // base class does not look for a tooltip of its own.
        QToolTip::hideText();
        return true;
    }
    return QListView::viewportEvent(event);
}

} // namespace velun
