/*
 * Asks for the Ortsgruppe, the Bezirk and a date range, and delivers them as a future. The date
 * buttons open a picker whose answer goes through setFromDate() or setToDate(); these keep the
 * range in order and refresh the buttons. showFormblatt21Dialog() creates the dialog and turns its
 * exit code into either the entered values or nothing.
 */
#include "presentation/common/formblatt21_dialog.h"

#include "core/theme/app_theme.h"

#include "core/utils/future_utils.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/symbol_icon.h"
#include "core/widgets/text_form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velun {

namespace {

// Limits for the picker alone; dates passed to the constructor or the setters are not checked
// against them.
const QDate firstDay(2000, 1, 1);
const QDate lastDay(2100, 1, 1);

QLabel* greyText(const QString& text, bool medium, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // Keeps Qt from guessing at rich text, so markup characters in a text appear as typed.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    if (medium)
        f.setWeight(QFont::Medium);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().ink(QColor(0x616161)).name()));
    l->setWordWrap(true);
    return l;
}

QPushButton* dateBox(const QString& label, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setIcon(symbolIcon(Symbol::Calendar, QColor(0x616161)));
    b->setIconSize(QSize(20, 20));
    b->setAccessibleName(label);
    // Buttons in a QDialog are auto-default, so Enter would press a focused date button; without
    // it Enter goes to the default button, "Exportieren".
    b->setAutoDefault(false);
    // Room for the three lines that updateDates() writes: label, day with month, and year.
    b->setMinimumHeight(64);
    b->setProperty("variant", QStringLiteral("field"));
    return b;
}

} // namespace

Formblatt21Dialog::Formblatt21Dialog(const QDate& from, const std::optional<QString>& ortsgruppe, const QDate& to,
                                     QWidget* parent)
    : QDialog(parent)
    , from_(from)
    , to_(to)
{
    setMinimumWidth(380);
    QVBoxLayout* frame = addDialogFrame(this, QStringLiteral("Formblatt 21 exportieren"));
    auto* scroll = new QScrollArea(this);
    // Lets the body follow the width of the scroll area, so the fields stretch and the labels
    // wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    scroll->setWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(greyText(QStringLiteral("Antrag auf Velun-Ehrennadeln/Urkunden/Plaketten"), false, body));

    ortsgruppe_ = new TextFormField(QStringLiteral("Ortsgruppe"), symbolIcon(Symbol::People, QColor(0x616161)), body);
    ortsgruppe_->setHint(QStringLiteral("z.B. Düsseldorf"));
    ortsgruppe_->setText(ortsgruppe.value_or(QString()));
    column->addWidget(ortsgruppe_);
    bezirk_ = new TextFormField(QStringLiteral("Bezirk"), symbolIcon(Symbol::Business, QColor(0x616161)), body);
    bezirk_->setHint(QStringLiteral("z.B. Nordrhein-Westfalen"));
    column->addWidget(bezirk_);

    column->addWidget(greyText(QStringLiteral("Zeitraum"), true, body));
    auto* dates = new QHBoxLayout;
    fromButton_ = dateBox(QStringLiteral("Von"), body);
    toButton_ = dateBox(QStringLiteral("Bis"), body);
    dates->addWidget(fromButton_, 1);
    dates->addWidget(toButton_, 1);
    column->addLayout(dates);
    // Takes up spare height, so the fields stay together at the top.
    column->addStretch(1);
    // The scroll area gets the extra height; the buttons are added to the frame below it and stay
    // visible while the fields scroll.
    frame->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setAutoDefault(false);
    export_ = new QPushButton(QStringLiteral("Exportieren"), this);
    export_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(export_);
    frame->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(export_, &QPushButton::clicked, this, &QDialog::accept);
    connect(fromButton_, &QPushButton::clicked, this, [this] { pick(true); });
    connect(toButton_, &QPushButton::clicked, this, [this] { pick(false); });
    // The date buttons have no text until this call, which needs both of them created.
    updateDates();
}

void Formblatt21Dialog::pick(bool isFrom)
{
    // The answer comes later, when the dialog may be gone; the QPointer is null then. An empty
    // answer leaves the dates as they are.
    const QPointer<Formblatt21Dialog> self(this);
    DatePickerDialog::pick(this, isFrom ? from_ : to_, firstDay, lastDay)
        .then(uiContext(), whileAlive(this, [self, isFrom](std::optional<QDate> d) {
            if (!self || !d)
                return;
            if (isFrom)
                self->setFromDate(*d);
            else
                self->setToDate(*d);
        }));
}

void Formblatt21Dialog::setFromDate(const QDate& date)
{
    from_ = date;
    // The date just picked wins and the other end follows. With 01.01.2024 to 31.12.2024, a new
    // start of 15.03.2025 moves the end to 15.03.2025 too, a range of one day.
    if (from_ > to_)
        to_ = from_;
    updateDates();
}

void Formblatt21Dialog::setToDate(const QDate& date)
{
    to_ = date;
    // The mirror case: an end of 01.06.2023 for a range starting on 01.01.2024 pulls the start
    // back to 01.06.2023.
    if (to_ < from_)
        from_ = to_;
    updateDates();
}

void Formblatt21Dialog::updateDates()
{
    // "dd.MM." over the year.
    fromButton_->setText(QStringLiteral("Von\n") + from_.toString(QStringLiteral("dd.MM.")) + u'\n'
                         + from_.toString(QStringLiteral("yyyy")));
    toButton_->setText(QStringLiteral("Bis\n") + to_.toString(QStringLiteral("dd.MM.")) + u'\n'
                       + to_.toString(QStringLiteral("yyyy")));
    // The names carry the date as well, so they must be renewed together with the texts.
    fromButton_->setAccessibleName(dateButtonName(QStringLiteral("Von"), from_));
    toButton_->setAccessibleName(dateButtonName(QStringLiteral("Bis"), to_));
}

// Hides QDialog::result(), which gives the exit code: on this type result() means the entered
// values. Blank fields come back as empty strings, since accepting does not require a text.
Formblatt21ExportResult Formblatt21Dialog::result() const
{
    return {ortsgruppe_->text().trimmed(), bezirk_->text().trimmed(), from_, to_};
}

QFuture<std::optional<Formblatt21ExportResult>> showFormblatt21Dialog(QWidget* context, const QDate& from,
                                                                      const std::optional<QString>& ortsgruppe,
                                                                      const QDate& to)
{
    auto* dialog = new Formblatt21Dialog(from, ortsgruppe, to, context);
    return dialogFuture<std::optional<Formblatt21ExportResult>>(
        dialog,
        [dialog](int code) {
            // Reads the fields from the dialog itself, so this has to run while the dialog still
            // exists. Any code but Accepted gives no value, which keeps cancelling apart from
            // exporting with blank fields.
            return code == QDialog::Accepted ? std::optional<Formblatt21ExportResult>(dialog->result()) : std::nullopt;
        },
        std::nullopt);
}

} // namespace velun
