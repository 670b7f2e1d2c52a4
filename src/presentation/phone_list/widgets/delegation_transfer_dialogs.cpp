/*
 * Builds two dialogs that report their answer as a QFuture: one confirms a transfer of entries to
 * a delegate, the other sets a stored call record against an imported one and asks which to use.
 * In both, ask() creates the dialog and hands it to dialogFuture with a lambda that turns the
 * result code and the state of the check box into the answer. An empty optional means that no
 * decision was made. The helpers at the top give both dialogs the same labels, headings and
 * buttons.
 */
#include "presentation/phone_list/widgets/delegation_transfer_dialogs.h"

#include "core/theme/app_theme.h"

#include "core/widgets/dialog_future.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velun {

namespace {

const QColor kAccent(0x00, 0x79, 0x6B);
// Result codes for done(). They stay clear of QDialog::Rejected (0) and Accepted (1), so a dialog
// closed with Esc cannot be taken for a choice.
enum { Keep = 10, Replace = 11 };

QLabel* label(const QString& text, QWidget* parent, double points = 0, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    // The texts include member names and call notes. As plain text, an angle bracket in them is
    // shown as it is and not read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (points > 0 || bold) {
        QFont f = l->font();
        if (points > 0)
            f.setPointSizeF(AppTheme::textPoints(points));
        f.setBold(bold);
        l->setFont(f);
    }
    return l;
}

QLabel* heading(const QString& title, QWidget* parent)
{
    auto* h = label(title, parent);
    h->setObjectName(u"title"_s);
    QFont f = h->font();
    f.setPointSizeF(AppTheme::textPoints(22));
    h->setFont(f);
    return h;
}

QPushButton* accentButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    // The tint is read from the theme once, when the button is made, and then stays fixed in its
    // style sheet.
    b->setStyleSheet(u"QPushButton { background: %1; color: white; border: none; border-radius: 6px; padding: 6px 14px; }"_s.arg(AppTheme::current().tint(QColor(0x00796B)).name()));
    return b;
}

} // namespace

TransferConfirmDialog::TransferConfirmDialog(int entries, int marked, int missing, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(u"In Hauptliste übernehmen"_s);
    setMinimumWidth(380);
    setMaximumWidth(560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addWidget(heading(u"In Hauptliste übernehmen"_s, this));
    QString text = QString::number(entries) + u" Mitglieder werden dem Delegierten zugeordnet."_s;
    if (marked > 0)
        text += u"\nDavon "_s + QString::number(marked) + u" mit Anruf-Status (erreicht/nicht erreicht)."_s;
    auto* body = label(text, this);
    body->setObjectName(u"text"_s);
    column->addWidget(body);
    // With missing at 0 no box is built and create_ stays null, which ask() has to allow for.
    if (missing > 0) {
        create_ = new QCheckBox(u"Fehlende Mitglieder neu anlegen"_s, this);
        create_->setChecked(true);
        column->addWidget(create_);
        auto* sub = label(QString::number(missing)
                + u" Einträge sind noch nicht in der Liste – für die Telefonliste als neue Mitglieder anlegen."_s,
            this);
        sub->setObjectName(u"missing"_s);
        sub->setStyleSheet(u"color: %1; margin-left: 24px;"_s.arg(AppTheme::current().mutedText.name()));
        column->addWidget(sub);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(u"Abbrechen"_s, this);
    cancel_->setProperty("variant", u"text"_s);
    cancel_->setAutoDefault(false);
    transfer_ = accentButton(u"Übernehmen"_s, this);
    transfer_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(transfer_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(transfer_, &QPushButton::clicked, this, &QDialog::accept);
}

QFuture<std::optional<bool>> TransferConfirmDialog::ask(QWidget* context, int entries, int marked, int missing)
{
    auto* dialog = new TransferConfirmDialog(entries, marked, missing, context);
    // The box is a child of the dialog, so the lambda may read it just as long as the dialog
    // exists.
    QCheckBox* box = dialog->create_;
    return dialogFuture<std::optional<bool>>(
        dialog,
        [box](int code) -> std::optional<bool> {
            if (code != QDialog::Accepted)
                return std::nullopt;
            // Without a box there is nothing to opt out of, so accepting gives true. With 4
            // missing members and the box unticked it gives false.
            return box ? box->isChecked() : true;
        },
        std::nullopt);
}

QWidget* ConflictDialog::conflictBox(const QString& title, const QString& text, const QColor& colour, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(u"conflictBox"_s);
    QColor fill = colour;
    fill.setAlphaF(0.08);
    QColor border = colour;
    border.setAlphaF(0.4);
    // QLabel is a QFrame as well, so the selector names the object; a plain QFrame rule would put
    // a border around both labels too. HexArgb keeps the alpha that name() drops by default: the
    // accent at 0.08 becomes #1400796b.
    box->setStyleSheet(u"QFrame#conflictBox { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
        fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    auto* t = label(title, box, 12, true);
    t->setObjectName(u"boxTitle"_s);
    // Gray is the colour of the stored side, and its title is written in a darker grey; another
    // colour is used for the title as it is.
    t->setStyleSheet(u"color: %1;"_s.arg(colour == QColor(Qt::gray) ? u"#424242"_s : colour.name()));
    column->addWidget(t);
    auto* body = label(text, box, 13);
    body->setObjectName(u"boxText"_s);
    column->addWidget(body);
    return box;
}

ConflictDialog::ConflictDialog(const ImportedMember& entry, const PhoneCallRecordData& stored, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(u"Datensatz bereits vorhanden"_s);
    setMinimumWidth(400);
    setMaximumWidth(600);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Long notes make the content scroll. The buttons sit inside the scrolled content, so they
    // move with it.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addWidget(heading(u"Datensatz bereits vorhanden"_s, content));
    auto* name = label(entry.displayName(), content, 0, true);
    name->setObjectName(u"name"_s);
    column->addWidget(name);

    QString storedText = stored.callDate.toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s) + u" · "_s
        + (stored.reached ? u"erreicht"_s : u"nicht erreicht"_s);
    if (stored.notes && !stored.notes->isEmpty())
        storedText += u'\n' + *stored.notes;
    column->addWidget(conflictBox(u"Bereits vorhanden"_s, storedText, QColor(Qt::gray), content));
    // Just the reached flag is looked at here: an entry with neither mark would also read "nicht
    // erreicht", so the dialog expects an entry that carries a mark.
    QString importText = entry.reached ? u"erreicht"_s : u"nicht erreicht"_s;
    if (!entry.callNotes.isEmpty())
        importText += u'\n' + entry.callNotes.join(u'\n');
    column->addWidget(conflictBox(u"Import"_s, importText, kAccent, content));

    applyAll_ = new QCheckBox(u"Für alle weiteren Konflikte anwenden"_s, content);
    column->addWidget(applyAll_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    keep_ = new QPushButton(u"Bestehenden behalten"_s, content);
    keep_->setProperty("variant", u"text"_s);
    keep_->setAutoDefault(false);
    replace_ = accentButton(u"Import übernehmen"_s, content);
    buttons->addWidget(keep_);
    buttons->addWidget(replace_);
    column->addLayout(buttons);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    connect(keep_, &QPushButton::clicked, this, [this] { done(Keep); });
    connect(replace_, &QPushButton::clicked, this, [this] { done(Replace); });
}

QFuture<std::optional<ConflictDialog::Choice>> ConflictDialog::ask(
    QWidget* context, const ImportedMember& entry, const PhoneCallRecordData& stored)
{
    auto* dialog = new ConflictDialog(entry, stored, context);
    QCheckBox* all = dialog->applyAll_;
    return dialogFuture<std::optional<Choice>>(
        dialog,
        [all](int code) -> std::optional<Choice> {
            // Closing the dialog gives no choice, even if the box for further conflicts was
            // ticked.
            if (code != Keep && code != Replace)
                return std::nullopt;
            // Both members are bool, so a swap would still compile: applyAll comes first, then
            // keepExisting. Box ticked and import taken gives {true, false}.
            return Choice {all->isChecked(), code == Keep};
        },
        std::nullopt);
}

} // namespace velun
