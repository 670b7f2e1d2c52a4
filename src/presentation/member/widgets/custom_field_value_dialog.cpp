#include "presentation/member/widgets/custom_field_value_dialog.h"

#include "core/widgets/dialog_frame.h"
#include "core/widgets/retire_widgets.h"
#include "core/widgets/switch_tile.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velun {

bool customValueIsYes(const QString& value)
{
    const QString v = value.toLower();
    return v == u"true" || v == u"1" || v == u"ja";
}

CustomFieldValueDialog::CustomFieldValueDialog(const CustomFieldDefinitionData& definition,
    const std::optional<QString>& stored, const QStringList& suggestions, QWidget* parent)
    : QDialog(parent)
    , type_(definition.fieldType)
    , stored_(stored)
    , suggestions_(suggestions)
{
    setMinimumWidth(380);
    auto* column = addDialogFrame(this, definition.fieldName);

    if (type_ == u"boolean") {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("Wert"), this);
        row->addWidget(label, 1);
        switch_ = new ToggleSwitch(this);
        switch_->setCheckable(true);
        switch_->setAccessibleName(QStringLiteral("Wert"));
        switch_->setChecked(stored && customValueIsYes(*stored));
        row->addWidget(switch_);
        column->addLayout(row);
    } else {
        text_ = new QLineEdit(stored.value_or(QString()), this);
        // The field's name, as the title says; the hint stays what to type.
        text_->setAccessibleName(definition.fieldName);
        text_->setClearButtonEnabled(true);
        if (type_ == u"date") {
            text_->setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
            text_->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhDate | Qt::ImhTime);
        } else if (type_ == u"number") {
            text_->setPlaceholderText(QStringLiteral("Zahl eingeben"));
            text_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        } else {
            text_->setPlaceholderText(QStringLiteral("Wert eingeben"));
        }
        column->addWidget(text_);
        if (!suggestions_.isEmpty()) {
            chipArea_ = new QWidget(this);
            auto* chips = new QVBoxLayout(chipArea_);
            chips->setContentsMargins(0, 4, 0, 0);
            auto* caption = new QLabel(QStringLiteral("Vorhandene Werte:"), chipArea_);
            chips->addWidget(caption);
            chipGrid_ = new QGridLayout;
            chipGrid_->setSpacing(6);
            chips->addLayout(chipGrid_);
            column->addWidget(chipArea_);
            // The stored value filling the field on opening filters nothing: the other values
            // are offered until the user types.
            connect(text_, &QLineEdit::textChanged, this, [this](const QString& text) {
                filter_ = text;
                updateChips();
            });
            updateChips();
        } else {
            QTimer::singleShot(0, text_, [t = text_] { t->setFocus(Qt::OtherFocusReason); });
        }
    }

    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    save_ = buttons->addButton(QStringLiteral("Speichern"), QDialogButtonBox::AcceptRole);
    save_->setDefault(true);
    // Closing is left to the caller: it closes once the value is stored.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &CustomFieldValueDialog::saveRequested);
    column->addWidget(buttons);
}

std::optional<QString> CustomFieldValueDialog::value() const
{
    if (switch_)
        return switch_->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    const QString text = text_->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void CustomFieldValueDialog::chooseSuggestion(const QString& text)
{
    text_->setText(text);
    text_->setCursorPosition(int(text.size()));
    text_->setFocus(Qt::OtherFocusReason);
}

void CustomFieldValueDialog::updateChips()
{
    const QString& typed = filter_;
    QStringList next;
    for (const QString& s : suggestions_) {
        if (stored_ && s == *stored_)
            continue;
        if (!typed.isEmpty() && !s.contains(typed, Qt::CaseInsensitive))
            continue;
        next << s;
        if (next.size() == maxSuggestions)
            break;
    }
    if (next == shown_ && chipGrid_->count() > 0)
        return;
    shown_ = next;
    retireLayoutItems(chipGrid_);
    for (int i = 0; i < shown_.size(); ++i) {
        // "&" would otherwise mark a shortcut and vanish from the chip.
        auto* chip = new QPushButton(QString(shown_[i]).replace(u'&', QStringLiteral("&&")), chipArea_);
        chip->setProperty("variant", QStringLiteral("chip"));
        chip->setFocusPolicy(Qt::NoFocus);
        const QString text = shown_[i];
        connect(chip, &QPushButton::clicked, this, [this, text] { chooseSuggestion(text); });
        chipGrid_->addWidget(chip, i / 3, i % 3);
    }
}

} // namespace velun
