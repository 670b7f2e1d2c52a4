#include "presentation/import/widgets/field_row.h"

#include "core/theme/app_theme.h"
#include "core/widgets/symbol_icon.h"
#include "presentation/import/widgets/header_choice_model.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace velun {

namespace {
const QColor kRequiredRed(0xD3, 0x2F, 0x2F);
const QColor kLightRed(0xFF, 0xEB, 0xEE);
const QColor kLightGrey(0xF5, 0xF5, 0xF5);
const QColor kGrey(0x75, 0x75, 0x75);

// The style sheet's drop-down part has no arrow of its own here, so the box draws one.
class DropDownBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QComboBox::paintEvent(event);
        QPainter p(this);
        const QRect arrow(width() - 30, (height() - 24) / 2, 24, 24);
        symbolIcon(Symbol::ArrowDropDown, isEnabled() ? QColor(0x49, 0x45, 0x4F) : kGrey).paint(&p, arrow);
    }
};

// Draws each entry of the open list in the list's own font, the hint with its own slant: Qt's list
// of a drop-down takes the closed box's font for every entry, and a box standing on "Ignorieren"
// is italic.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!option->widget)
            return;
        const QFont list = option->widget->font();
        const QVariant own = index.data(Qt::FontRole);
        option->font = own.isValid() ? own.value<QFont>().resolve(list) : list;
        option->fontMetrics = QFontMetrics(option->font);
    }
};

} // namespace

QString FieldRow::ignoreLabel()
{
    return HeaderChoiceModel::ignoreLabel();
}

QString FieldRow::requiredNote()
{
    return QStringLiteral("Spalte zuordnen (Pflicht)");
}

FieldRow::FieldRow(const QString& fieldKey, const QString& label, const QString& expectedHeader, bool required,
                   std::shared_ptr<const FileHeaders> headers, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), fieldKey_(fieldKey), required_(required), onChanged_(std::move(onChanged))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    label_ = new QLabel(required ? label + QStringLiteral(" *") : label, this);
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    QFont lf = label_->font();
    lf.setBold(required);
    label_->setFont(lf);
    column->addWidget(label_);

    expected_ = new QLabel(QStringLiteral("Erwartet: \"") + expectedHeader + QStringLiteral("\""), this);
    expected_->setTextFormat(Qt::PlainText);
    expected_->setWordWrap(true);
    QFont ef = expected_->font();
    ef.setPointSizeF(AppTheme::textPoints(12));
    expected_->setFont(ef);
    expected_->setStyleSheet(QStringLiteral("color: %1;").arg(kGrey.name()));
    column->addWidget(expected_);

    combo_ = new DropDownBox(this);
    combo_->setAccessibleName(label);
    label_->setBuddy(combo_);
    combo_->setMinimumHeight(40);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(12);
    combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (required)
        combo_->setPlaceholderText(requiredNote());
    entries_ = new HeaderChoiceModel(std::move(headers), !required, combo_);
    combo_->setModel(entries_);
    // The list draws each entry as itself (the menu-like default draws them in the closed box's
    // colour and slant).
    combo_->setItemDelegate(new EntryDelegate(combo_));
    // Every entry is one line: the open list need not measure thousands of them one by one.
    if (auto* list = qobject_cast<QListView*>(combo_->view()))
        list->setUniformItemSizes(true);
    column->addWidget(combo_);

    connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const QVariant data = combo_->itemData(index);
        current_ = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
        applyStyle();
        if (onChanged_)
            onChanged_(current_);
    });
    setOptions({}, std::nullopt);
}

void FieldRow::setOptions(const QSet<QString>& notOffered, const std::optional<QString>& current)
{
    const QSignalBlocker block(combo_);
    current_ = current;
    entries_->setOffer(notOffered, current);
    const int index = current ? entries_->rowOf(*current) : (required_ ? -1 : 0);
    if (combo_->currentIndex() != index)
        combo_->setCurrentIndex(index);
    applyStyle();
}

QStringList FieldRow::offeredHeaders() const
{
    QStringList out;
    for (int i = 0; i < combo_->count(); ++i) {
        const QVariant data = combo_->itemData(i);
        if (data.isValid())
            out.append(data.toString());
    }
    return out;
}

void FieldRow::choose(const QString& entry)
{
    for (int i = 0; i < combo_->count(); ++i) {
        if (combo_->itemText(i) == entry) {
            combo_->setCurrentIndex(i);
            Q_EMIT combo_->activated(i);
            return;
        }
    }
}

void FieldRow::applyStyle()
{
    const bool missing = required_ && !current_;
    const bool ignored = !required_ && !current_;
    const QColor fill = missing ? kLightRed : kLightGrey;
    QString sheet = QStringLiteral("QComboBox { background-color: %1; }"
                                   "QComboBox::drop-down { border: none; width: 28px; }")
                        .arg(fill.name());
    if (missing)
        sheet += QStringLiteral("QComboBox { color: %1; }").arg(kRequiredRed.name());
    else if (ignored)
        sheet += QStringLiteral("QComboBox { color: %1; font-style: italic; }").arg(kGrey.name());
    // The look of the closed box is not its list's: there each entry is drawn as itself, a column
    // in the text colour and only "Ignorieren" grey and italic.
    if (missing || ignored)
        sheet += QStringLiteral("QComboBox QAbstractItemView { color: %1; font-style: normal; }")
                     .arg(AppTheme::current().onSurface.name());
    if (combo_->styleSheet() != sheet)
        combo_->setStyleSheet(sheet);
    // Told with the box: the header the mapping expected and, while the box is still empty, the
    // red note that it must be filled (the toolkit's bridge has no required state to give it).
    // Set only when it differs: the toolkit tells every setting, and all boxes are restyled after
    // each choice.
    const QString expected = expected_->text();
    const QString description = missing ? requiredNote() + QStringLiteral(", ") + expected : expected;
    if (combo_->accessibleDescription() != description)
        combo_->setAccessibleDescription(description);
    // The placeholder is drawn in the palette's placeholder colour.
    if (combo_->palette().color(QPalette::PlaceholderText) != kRequiredRed) {
        QPalette pal = combo_->palette();
        pal.setColor(QPalette::PlaceholderText, kRequiredRed);
        combo_->setPalette(pal);
    }
}

} // namespace velun
