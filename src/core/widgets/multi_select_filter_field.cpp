/*
 * Shows a caption, an elided summary of the current choice and an end button that opens the sheet
 * or empties the choice. Whatever alters the selection, be it setSelection(), clear() or the
 * sheet's answer, stores it and goes through refresh(), which derives the text, tooltip, icon and
 * accessible texts from selected_; colours go through applyAccent() instead. The change action
 * runs only for choices the user makes, after the field has taken the new state.
 */
#include "core/widgets/multi_select_filter_field.h"

#include "core/theme/app_theme.h"

#include "core/widgets/multi_select_filter_sheet.h"
#include "core/widgets/symbol_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace velun {

namespace {

// Plain code-unit order, no locale collation.
QStringList sortedPlain(QStringList list)
{
    // QString's own comparison puts capitals before small letters and umlauts after both: "West"
    // comes before "amt", and "Älteste" after "amt".
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

MultiSelectFilterField::MultiSelectFilterField(const QString& label, const QStringList& options,
                                               const QStringList& selected, const QColor& accent,
                                               ChangeAction onChanged, QWidget* parent)
    : PressableFrame(parent), label_(label), options_(options), selected_(selected), accent_(accent),
      onChanged_(std::move(onChanged)), emptyText_(QStringLiteral("Alle"))
{
    // The style sheet built in applyAccent() selects by this name, so the two must change together
    // or the border is lost.
    setObjectName(QStringLiteral("multiSelectFilterField"));
    setAccessibleName(label);
    connect(this, &PressableFrame::pressed, this, &MultiSelectFilterField::openSheet);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 4, 4);
    row->setSpacing(4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    caption_ = new QLabel(label, this);
    caption_->setObjectName(QStringLiteral("label"));
    caption_->setTextFormat(Qt::PlainText);
    QFont captionFont = caption_->font();
    captionFont.setPointSizeF(AppTheme::textPoints(11));
    caption_->setFont(captionFont);
    value_ = new QLabel(this);
    value_->setObjectName(QStringLiteral("value"));
    value_->setTextFormat(Qt::PlainText);
    value_->setMinimumWidth(20);
    // With the horizontal size hint ignored, a long choice cannot widen the box, and refresh() can
    // elide to a width that does not depend on the text it sets.
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(caption_);
    texts->addWidget(value_);
    row->addLayout(texts, 1);

    endButton_ = new QToolButton(this);
    endButton_->setObjectName(QStringLiteral("endButton"));
    endButton_->setAutoRaise(true);
    // The keyboard focus stays on the frame, whose :focus border shows it.
    endButton_->setFocusPolicy(Qt::NoFocus);
    connect(endButton_, &QToolButton::clicked, this, [this] {
        // Decided at the click from the same test by which refresh() picks the icon, so the button
        // does what it shows.
        if (selected_.isEmpty())
            openSheet();
        else
            clear();
    });
    row->addWidget(endButton_);
    QPalette cp = caption_->palette();
    cp.setColor(QPalette::WindowText, AppTheme::current().mutedText);
    caption_->setPalette(cp);
    applyAccent();
    // Comes last because refresh() writes to both value_ and endButton_.
    refresh();
}

void MultiSelectFilterField::setOptions(const QStringList& options)
{
    // Nothing shown depends on the options, so no refresh is needed; the next openSheet() reads
    // them. Chosen values that the new list lacks stay chosen.
    options_ = options;
}

void MultiSelectFilterField::setSelection(const QStringList& selected)
{
    // Does not run onChanged_, so a change action may call this without starting itself again.
    selected_ = selected;
    refresh();
}

void MultiSelectFilterField::setAccentColor(const QColor& accent)
{
    accent_ = accent;
    applyAccent();
}

void MultiSelectFilterField::setFrameColor(const QColor& color)
{
    frame_ = color;
    applyAccent();
}

void MultiSelectFilterField::setEmptyText(const QString& text)
{
    emptyText_ = text;
    refresh();
}

QStringList MultiSelectFilterField::sortedOptions() const
{
    return sortedPlain(options_);
}

QString MultiSelectFilterField::displayText() const
{
    if (selected_.isEmpty())
        return emptyText_;
    // One or two values are spelled out in sorted order, so "Sued" chosen before "Nord" still
    // gives "Nord, Sued"; a third turns the text into "3 ausgewählt".
    if (selected_.size() <= 2)
        return sortedPlain(selected_).join(QStringLiteral(", "));
    return QStringLiteral("%1 ausgewählt").arg(selected_.size());
}

void MultiSelectFilterField::openSheet()
{
    // The field may be rebuilt by the change action; the sheet must not call into a dead field.
    QPointer<MultiSelectFilterField> self(this);
    // A copy, so that the choice still reaches the action when the field has gone while the sheet
    // was open.
    const ChangeAction action = onChanged_;
    MultiSelectFilterSheet::open(this, label_, sortedOptions(), selected_, accent_,
                                 [self, action](const QStringList& chosen) {
                                     if (self)
                                         self->setSelection(chosen);
                                     if (action)
                                         action(chosen);
                                 });
}

void MultiSelectFilterField::clear()
{
    // Ends like confirming the sheet with nothing ticked: the field is emptied first, then the
    // action gets an empty list.
    setSelection({});
    if (onChanged_)
        onChanged_({});
}

void MultiSelectFilterField::resizeEvent(QResizeEvent* event)
{
    PressableFrame::resizeEvent(event);
    refresh();
}

void MultiSelectFilterField::refresh()
{
    const bool empty = selected_.isEmpty();
    QFont f = value_->font();
    f.setPointSizeF(AppTheme::textPoints(13));
    f.setItalic(empty);
    value_->setFont(f);
    QPalette p = value_->palette();
    p.setColor(QPalette::WindowText, empty ? AppTheme::current().mutedText : palette().color(QPalette::WindowText));
    value_->setPalette(p);
    // Before the first layout the label's width says little, so the minimum width serves as the
    // floor; resizeEvent() elides again once the real width is known.
    const int width = qMax(20, value_->width());
    value_->setText(QFontMetrics(f).elidedText(displayText(), Qt::ElideRight, width));
    // The full text goes here and into the accessible description, as the label may show only its
    // beginning.
    value_->setToolTip(displayText());
    setAccessibleDescription(displayText());

    endButton_->setIcon(symbolIcon(empty ? Symbol::ExpandMore : Symbol::Close, AppTheme::current().mutedText));
    const QString endName = empty ? QStringLiteral("Auswahl öffnen") : QStringLiteral("Auswahl löschen");
    endButton_->setToolTip(endName);
    endButton_->setAccessibleName(endName);

}

void MultiSelectFilterField::applyAccent()
{
    // The frame colour is written with its alpha, the accent without. Selecting by object name
    // keeps the border off the child widgets.
    setStyleSheet(QStringLiteral("#multiSelectFilterField { border: 1px solid %1; border-radius: 4px; }"
                                 "#multiSelectFilterField:focus { border: 2px solid %2; }")
                      .arg(frame_.name(QColor::HexArgb), accent_.name()));
}

} // namespace velun
