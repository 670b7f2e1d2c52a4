/*
 * Builds the card that shows how an import ended and gives its wording to assistive tools. The
 * constructor stacks the symbol, the message, an empty column for further lines and a hidden note;
 * the setters then fill these and report the change of text. The labels are the only store of the
 * wording: message(), lines() and spokenText() read it back from them, and StatusCardAccessible
 * asks spokenText() for the name.
 */
#include "presentation/import/widgets/import_status_card.h"

#include "core/access/accessible_interfaces.h"
#include "core/theme/app_theme.h"
#include "core/widgets/retire_widgets.h"
#include "core/widgets/symbol_icon.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QVBoxLayout>

namespace velun {

namespace {

// The outcome is a panel named by all the card says. It is no notification: the card shows again
// with an earlier outcome as its screen opens, which is no news; the screen tells a new one.
class StatusCardAccessible : public QAccessibleWidget {
public:
    explicit StatusCardAccessible(ImportStatusCard* card) : QAccessibleWidget(card, QAccessible::Grouping) { }

    // The name is put together at each query, so it cannot lag behind the labels. Other kinds of
    // text stay with the base class.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<ImportStatusCard*>(widget())->spokenText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* statusCardFactory(const QString&, QObject* object)
{
    if (auto* card = qobject_cast<ImportStatusCard*>(object))
        return new StatusCardAccessible(card);
    return nullptr;
}

} // namespace

ImportStatusCard::ImportStatusCard(Kind kind, const QColor& accent, const QColor& background, QWidget* parent)
    : QFrame(parent)
{
    installAccessibleFactory(statusCardFactory);
    // The style rules select by this name. Without it the border would be missing; with a plain
    // QFrame rule the labels, which are frames too, would match as well.
    setObjectName(QStringLiteral("statusCard"));
    QColor border = accent;
    // The alpha survives only through HexArgb below: 0.4 becomes the leading 66 of the colour,
    // while name() alone would drop it.
    border.setAlphaF(0.4);
    setStyleSheet(QStringLiteral("QFrame#statusCard { background-color: %1; border: 1px solid %2; border-radius: 12px; }"
                                 "QFrame#statusCard QLabel { background: transparent; border: none; }")
                      .arg(background.name(), border.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(8);

    auto* icon = new QLabel(this);
    icon->setPixmap(symbolIcon(kind == Kind::Success ? Symbol::CheckCircle : Symbol::Error, accent).pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    QFont mf = message_->font();
    mf.setBold(true);
    mf.setPointSizeF(AppTheme::textPoints(16));
    message_->setFont(mf);
    column->addWidget(message_);

    // A layout of its own lets setLines replace the lines while they stay between message and
    // note.
    lines_ = new QVBoxLayout;
    lines_->setSpacing(4);
    column->addLayout(lines_);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("note"));
    note_->setTextFormat(Qt::PlainText);
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignCenter);
    note_->hide();
    column->addWidget(note_);
}

void ImportStatusCard::setMessage(const QString& message)
{
    message_->setText(message);
    tellTextChanges(this);
}

void ImportStatusCard::setLines(const QStringList& lines)
{
    // Without this step a second call would add its lines below the earlier ones.
    retireLayoutItems(lines_);
    for (const QString& line : lines) {
        auto* label = new QLabel(line, this);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        lines_->addWidget(label);
    }
    tellTextChanges(this);
}

void ImportStatusCard::setNote(const QString& note, const QColor& colour)
{
    note_->setText(note);
    note_->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    // An empty note hides the label, and lines() leaves it out for that reason.
    note_->setVisible(!note.isEmpty());
    tellTextChanges(this);
}

QString ImportStatusCard::spokenText() const
{
    return (QStringList { message() } + lines()).join(QStringLiteral(", "));
}

QString ImportStatusCard::message() const
{
    return message_->text();
}

QStringList ImportStatusCard::lines() const
{
    QStringList out;
    for (int i = 0; i < lines_->count(); ++i) {
        if (auto* label = qobject_cast<QLabel*>(lines_->itemAt(i)->widget()))
            out.append(label->text());
    }
    // isHidden() tells whether the note itself was hidden, so its text also counts while the card
    // is not on screen yet.
    if (!note_->isHidden())
        out.append(note_->text());
    return out;
}

} // namespace velun
