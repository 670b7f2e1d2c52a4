#include "core/widgets/dialog_frame.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velun {

namespace {

// Room kept free around a dialog inside the window.
constexpr int kWindowMargin = 16;

// A scroll area that asks for its content's whole height at the width it gets, so the
// dialog's layout sizes it like the content itself until the window has no room for that.
class ScrollingBody : public QScrollArea {
public:
    explicit ScrollingBody(QWidget* parent) : QScrollArea(parent)
    {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QWidget* content = widget();
        if (!content)
            return 0;
        return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    }
    QSize sizeHint() const override
    {
        const QWidget* content = widget();
        if (!content)
            return {};
        const QSize hint = content->sizeHint();
        return {hint.width(), heightForWidth(hint.width())};
    }
    // Narrow enough for the content beside a scroll bar; low down to a few lines.
    QSize minimumSizeHint() const override
    {
        const int width = widget() ? widget()->minimumSizeHint().width() : 0;
        return {width + verticalScrollBar()->sizeHint().width(), 3 * fontMetrics().height()};
    }

    // Shows the whole of a control inside that takes the focus, however it came there (not only
    // its text cursor, which is all ensureWidgetVisible shows of a text field).
    void follow(QWidget* focused)
    {
        if (!focused || !widget() || !widget()->isAncestorOf(focused))
            return;
        const QRect r(focused->mapTo(widget(), QPoint(0, 0)), focused->size());
        ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 1, r.height() / 2 + 8);
    }

protected:
    // The content's layout does not reach the dialog's through the viewport: a note that
    // appears or the first polish has the dialog ask for its height again.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool handled = QScrollArea::eventFilter(watched, event);
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return handled;
    }
};

} // namespace

QVBoxLayout* addDialogFrame(QDialog* dialog, const QString& title)
{
    return addDialogFrame(dialog, title, QIcon());
}

QVBoxLayout* addDialogFrame(QDialog* dialog, const QString& title, const QIcon& symbol)
{
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);

    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("title"));
    heading->setTextFormat(Qt::PlainText);
    QFont hf = heading->font();
    hf.setPointSizeF(AppTheme::textPoints(22));
    heading->setFont(hf);
    if (symbol.isNull()) {
        column->addWidget(heading);
        return column;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* mark = new QLabel(dialog);
    const int side = heading->fontMetrics().height();
    mark->setPixmap(symbol.pixmap(QSize(side, side), dialog->devicePixelRatioF()));
    row->addWidget(mark);
    row->addWidget(heading, 1);
    column->addLayout(row);
    return column;
}

QLabel* dialogExplanation(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSizeF(AppTheme::textPoints(13));
    label->setFont(f);
    return label;
}

QVBoxLayout* addScrollingBody(QDialog* dialog, QVBoxLayout* frame)
{
    auto* area = new ScrollingBody(dialog);
    QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) { area->follow(now); });
    auto* content = new QWidget(area);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(frame->spacing());
    area->setWidget(content);
    frame->addWidget(area, 1);
    return column;
}

QMargins frameMargins(const QRect& frame, const QRect& inner)
{
    return {qMax(0, inner.left() - frame.left()), qMax(0, inner.top() - frame.top()),
            qMax(0, frame.right() - inner.right()), qMax(0, frame.bottom() - inner.bottom())};
}

void placeInParentWindow(QDialog* dialog)
{
    // A dialog opened from another dialog stands in the program's window, not in the smaller one.
    QWidget* window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    while (window && qobject_cast<QDialog*>(window) && window->parentWidget())
        window = window->parentWidget()->window();
    if (!window)
        return;
    QRect room(window->mapToGlobal(QPoint(0, 0)), window->size());
    room.adjust(kWindowMargin, kWindowMargin, -kWindowMargin, -kWindowMargin);
    // The window system's frame (a title bar) stands inside the room too.
    const QMargins margins = frameMargins(dialog->frameGeometry(), dialog->geometry());
    room = room.marginsRemoved(margins);
    QRect below = room;
    for (const AppBar* bar : window->findChildren<AppBar*>()) {
        if (bar->isVisible())
            below.setTop(qMax(below.top(), bar->mapToGlobal(QPoint(0, bar->height())).y() + kWindowMargin
                                               + margins.top()));
    }

    const QSize least = dialog->minimumSizeHint().expandedTo(dialog->minimumSize());
    const int width = qMax(least.width(), qMin(dialog->sizeHint().width(), room.width()));
    QLayout* layout = dialog->layout();
    const int natural = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                              : dialog->sizeHint().height();
    // Below the app bar while the dialog fits there; a taller one takes the window's height.
    if (natural <= below.height())
        room = below;
    const int height = qMax(least.height(), qMin(natural, room.height()));
    dialog->setGeometry(room.left() + (room.width() - width) / 2, room.top() + qMax(0, (room.height() - height) / 2),
                        width, height);
}

} // namespace velun
