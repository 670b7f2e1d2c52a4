/*
 * Puts either a QLineEdit or a QPlainTextEdit in a rounded frame, with a button whose menu inserts
 * placeholders. The constructor creates exactly one of line_ and multi_, and field() gives the
 * rest of the code common access to it. Typing reaches onChanged_ through the field's own signal,
 * while insertVariable calls it directly. given_ holds the last text from the owner, caretPlaced_
 * decides where a placeholder goes, and settingText_ mutes the multi-line field during changes
 * made by code.
 */
#include "presentation/settings/widgets/template_editor.h"

#include "core/widgets/menu_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>

namespace velun {

namespace {

// A plus in a circle, the sign of "add a placeholder".
QIcon addCircleIcon(const QColor& color)
{
    QIcon icon;
    // Pixmaps of 24 and 48 pixels keep the icon sharp on normal and on high-density screens. The
    // device pixel ratio lets both use the same 24-unit coordinates.
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(24, 24) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7.5), QPointF(12, 16.5));
        p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

TemplateEditor::TemplateEditor(const QString& text, std::function<void(const QString&)> onChanged,
                               const QList<TemplateVariable>& variables, const QColor& accent, int lines,
                               const QString& hint, QWidget* parent)
    : QFrame(parent), onChanged_(std::move(onChanged)), accent_(accent), given_(text)
{
    setObjectName(QStringLiteral("templateEditor"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 4, 4);
    row->setSpacing(4);
    const QString placeholder = hint.isEmpty() ? QStringLiteral("Template eingeben...") : hint;
    if (lines <= 1) {
        line_ = new QLineEdit(this);
        line_->setFrame(false);
        line_->setPlaceholderText(placeholder);
        line_->setText(text);
        line_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
        // textEdited fires for the user's typing but not for setText(), so this field needs no
        // settingText_ check.
        connect(line_, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (onChanged_)
                onChanged_(t);
        });
        row->addWidget(line_, 1);
    } else {
        multi_ = new QPlainTextEdit(this);
        // Tab leaves the field instead of typing a tab character, which makes the menu button
        // reachable by keyboard.
        multi_->setTabChangesFocus(true);
        multi_->setFrameShape(QFrame::NoFrame);
        multi_->setPlaceholderText(placeholder);
        multi_->setPlainText(text);
        multi_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
        const QFontMetrics fm(multi_->font());
        // Room for the wanted number of lines: with a line spacing of 16, 8 lines and a document
        // margin of 4 this gives 128 + 8 + 4 = 140 pixels.
        multi_->setFixedHeight(fm.lineSpacing() * lines + 2 * int(multi_->document()->documentMargin()) + 4);
        // Unlike textEdited, textChanged also fires when code sets the text, hence the flag.
        // Connecting after setPlainText() keeps the initial text from being reported.
        connect(multi_, &QPlainTextEdit::textChanged, this, [this] {
            if (!settingText_ && onChanged_)
                onChanged_(multi_->toPlainText());
        });
        row->addWidget(multi_, 1);
    }
    // Needs line_ or multi_ to exist. The filter is how the frame learns of the inner field's
    // focus changes.
    field()->installEventFilter(this);
    // A screen reader reads no placeholder: it is the field's description.
    field()->setAccessibleDescription(placeholder);

    if (!variables.isEmpty()) {
        menuButton_ = new MenuButton(this);
        menuButton_->setObjectName(QStringLiteral("variables"));
        menuButton_->setToolTip(QStringLiteral("Variable einfügen"));
        menuButton_->setAccessibleName(QStringLiteral("Variable einfügen"));
        menuButton_->setAutoRaise(true);
        menuButton_->setIconSize(QSize(24, 24));
        // A Tab stop after the field; a click leaves the focus and selection in the field.
        menuButton_->setFocusPolicy(Qt::TabFocus);
        // Hides the small arrow that styles draw on a tool button with a menu.
        menuButton_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
        menu_ = new QMenu(menuButton_);
        for (const TemplateVariable& v : variables) {
            QAction* action = menu_->addAction(v.label);
            action->setData(v.placeholder);
            // The placeholder is copied into the handler, because the caller's `variables` may be
            // gone when an entry is chosen.
            connect(action, &QAction::triggered, this, [this, placeholder = v.placeholder] { insertVariable(placeholder); });
        }
        menuButton_->setMenu(menu_);
        row->addWidget(menuButton_, 0, lines <= 1 ? Qt::AlignVCenter : Qt::AlignTop);
    }
    updateFrame();
}

void TemplateEditor::setLabel(const QString& label)
{
    field()->setAccessibleName(label);
}

QWidget* TemplateEditor::field() const
{
    return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(multi_);
}

QString TemplateEditor::text() const
{
    return line_ ? line_->text() : multi_->toPlainText();
}

void TemplateEditor::updateText(const QString& text)
{
    // Compares with the last given text, not with the field: if the owner gave "A" and the user
    // typed "AB", a repeated "A" leaves "AB" standing.
    if (text == given_)
        return;
    given_ = text;
    if (text == this->text())
        return;
    settingText_ = true;
    if (line_)
        line_->setText(text);
    else
        multi_->setPlainText(text);
    settingText_ = false;
    // The old caret position means nothing in the new text, so the next placeholder is appended
    // until the field gains focus again.
    caretPlaced_ = false;
}

void TemplateEditor::setAccentColor(const QColor& accent)
{
    accent_ = accent;
    updateFrame();
}

void TemplateEditor::insertVariable(const QString& placeholder)
{
    QString next;
    if (line_) {
        // Without a placed caret both ends stay at the end of the text. With the caret at 6 in
        // "Hallo Welt", inserting the 13 characters of "{{firstName}}" gives "Hallo
        // {{firstName}}Welt" and puts the caret at 19.
        const QString current = line_->text();
        int from = current.size(), to = current.size();
        if (caretPlaced_) {
            if (line_->hasSelectedText()) {
                from = line_->selectionStart();
                to = from + int(line_->selectedText().size());
            } else {
                from = to = line_->cursorPosition();
            }
        }
        next = current.left(from) + placeholder + current.mid(to);
        line_->setText(next);
        line_->setCursorPosition(from + int(placeholder.size()));
    } else {
        QTextCursor cursor = multi_->textCursor();
        if (!caretPlaced_)
            cursor.movePosition(QTextCursor::End);
        // Mutes the textChanged handler, so that the insertion is reported once, at the end of
        // this method.
        settingText_ = true;
        // insertText replaces the selection whichever way it was made.
        cursor.insertText(placeholder);
        settingText_ = false;
        cursor.clearSelection();
        multi_->setTextCursor(cursor);
        next = multi_->toPlainText();
    }
    caretPlaced_ = true;
    // Chosen by keys from the button, the typing goes on in the field after the variable.
    field()->setFocus();
    if (onChanged_)
        onChanged_(next);
}

// Any gain of focus counts as placing the caret, by Tab as well as by click. The event is passed
// on, so the field still handles its focus itself.
bool TemplateEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == field()) {
        if (event->type() == QEvent::FocusIn) {
            caretPlaced_ = true;
            updateFrame();
        } else if (event->type() == QEvent::FocusOut) {
            updateFrame();
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TemplateEditor::updateFrame()
{
    const bool focused = field()->hasFocus();
    // The selector names this frame because QPlainTextEdit is a QFrame too and would take on the
    // border under a plain "QFrame" rule.
    setStyleSheet(QStringLiteral("QFrame#templateEditor { border: %1px solid %2; border-radius: 8px; }")
                      .arg(focused ? 2 : 1)
                      .arg(accent_.name()));
    if (menuButton_)
        menuButton_->setIcon(addCircleIcon(accent_));
}

} // namespace velun
