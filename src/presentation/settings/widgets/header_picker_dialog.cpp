/*
 * Shows a searchable list of column headers and returns the one the user picks. The headers sit in
 * a string list model behind a filtering proxy that also marks the current value; the list view
 * shows the proxy, never the source. Typing runs through setSearchText, which updates the filter
 * and then lets updateView choose between the list and a placeholder text. A click or activation
 * stores the header in chosen_ and accepts the dialog, and pick passes chosen_ on through a
 * future.
 */
#include "presentation/settings/widgets/header_picker_dialog.h"

#include "core/widgets/control_character_filter.h"
#include "core/widgets/line_edit_icon.h"
#include "core/theme/app_theme.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/symbol_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace velun {

namespace {
const QColor kTeal(0x00, 0x96, 0x88);
const QColor kGrey(0x75, 0x75, 0x75);

// Puts the check mark of the marked entry at its end.
class TrailingMarkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills the option with the entry's text and icon; only the side of the icon is
    // changed afterwards. Entries without a mark have no icon, so nothing moves for them.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Right;
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Sets a floor of 36 pixels; a taller row, from a large font for instance, keeps its own
        // height.
        s.setHeight(qMax(s.height(), 36));
        return s;
    }
};

} // namespace

// Keeps the headers whose lower-case form contains the lower-case search text, and marks
// the one equal to the field's current text.
class HeaderFilterModel : public QSortFilterProxyModel {
public:
    HeaderFilterModel(QString current, QObject* parent) : QSortFilterProxyModel(parent), current_(std::move(current))
    {
    }

    // The text is lowered once here rather than for each row. Without invalidateFilter the proxy
    // would keep the rows of the previous search.
    void setSearch(const QString& search)
    {
        search_ = search.toLower();
        invalidateFilter();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole || role == Qt::DecorationRole) {
            // The comparison is exact, unlike the search: "name" does not mark a header "Name".
            // Headers that occur twice are both marked. Other rows get an empty value, which means
            // no background and no icon.
            if (QSortFilterProxyModel::data(index, Qt::DisplayRole).toString() != current_)
                return {};
            if (role == Qt::BackgroundRole) {
                QColor tint = kTeal;
                tint.setAlphaF(0.1);
                return tint;
            }
            return symbolIcon(Symbol::Check, kTeal);
        }
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    // `row` counts in the source model, so the text has to be read from there and not through the
    // proxy's own index. A search for "nr" keeps "MitgliedsNr", whose lower-case form contains it.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        if (search_.isEmpty())
            return true;
        const QString text = sourceModel()->index(row, 0, parent).data().toString();
        return text.toLower().contains(search_);
    }

private:
    QString current_;
    QString search_;
};

HeaderPickerDialog::HeaderPickerDialog(const QStringList& headers, const QString& currentValue, QWidget* parent)
    : QDialog(parent), headers_(headers)
{
    auto* column = addDialogFrame(this, QStringLiteral("Spalte auswählen"));

    auto* content = new QWidget(this);
    // A fixed height keeps the dialog from changing size while the search shortens the list or the
    // placeholder replaces it.
    content->setFixedHeight(400);
    content->setMinimumWidth(360);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    search_ = new QLineEdit(content);
    markAsSearchField(search_);
    search_->setAccessibleName(QStringLiteral("Spalte suchen"));
    search_->setPlaceholderText(QStringLiteral("Suchen..."));
    addLeadingIcon(search_, symbolIcon(Symbol::Search, AppTheme::current().onSurfaceVariant), QStringLiteral("Suche"));
    search_->setMinimumHeight(40);
    contentColumn->addWidget(search_);

    stack_ = new QStackedWidget(content);
    auto* source = new QStringListModel(headers, this);
    model_ = new HeaderFilterModel(currentValue, this);
    model_->setSourceModel(source);
    list_ = new QListView(stack_);
    list_->setAccessibleName(QStringLiteral("Spalten"));
    list_->setModel(model_);
    list_->setItemDelegate(new TrailingMarkDelegate(list_));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setIconSize(QSize(20, 20));
    stack_->addWidget(list_);
    placeholder_ = new QLabel(stack_);
    placeholder_->setObjectName(QStringLiteral("placeholder"));
    placeholder_->setTextFormat(Qt::PlainText);
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setWordWrap(true);
    placeholder_->setStyleSheet(QStringLiteral("color: %1;").arg(kGrey.name()));
    stack_->addWidget(placeholder_);
    contentColumn->addWidget(stack_, 1);
    column->addWidget(content, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setProperty("variant", QStringLiteral("text"));
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(search_, &QLineEdit::textChanged, this, &HeaderPickerDialog::setSearchText);
    // One gesture can send both clicked and activated, depending on the platform's activation
    // setting. The check on chosen_ lets the first one win and keeps accept from running twice.
    auto choose = [this](const QModelIndex& index) {
        if (!index.isValid() || chosen_)
            return;
        chosen_ = index.data(Qt::DisplayRole).toString();
        accept();
    };
    connect(list_, &QListView::clicked, this, choose);
    connect(list_, &QListView::activated, this, choose);

    resize(520, sizeHint().height());
    search_->setFocus();
    // Chooses the page to open with, so it needs the model, the list and the placeholder to exist
    // already.
    updateView();
}

QFuture<std::optional<QString>> HeaderPickerDialog::pick(QWidget* context, const QStringList& headers,
                                                         const QString& currentValue)
{
    auto* dialog = new HeaderPickerDialog(headers, currentValue, context);
    // The result code can be ignored: chosen_ is set only just before accept, so a cancelled
    // dialog still holds nullopt.
    return dialogFuture<std::optional<QString>>(
        dialog, [dialog](int) { return dialog->chosen(); }, std::nullopt);
}

void HeaderPickerDialog::setSearchText(const QString& text)
{
    // Serves both typing and calls from code. With a different text, setText emits textChanged and
    // this method runs once more, now with equal texts, so it does not recurse further. Filtering
    // again afterwards gives the same rows.
    if (search_->text() != text)
        search_->setText(text); // comes back through textChanged
    model_->setSearch(text);
    updateView();
}

QStringList HeaderPickerDialog::visibleHeaders() const
{
    QStringList out;
    for (int i = 0; i < model_->rowCount(); ++i)
        out.append(model_->index(i, 0).data().toString());
    return out;
}

QString HeaderPickerDialog::placeholderText() const
{
    // The label keeps its last text while the list is on top, so the visible page decides, not the
    // label.
    return stack_->currentWidget() == placeholder_ ? placeholder_->text() : QString();
}

void HeaderPickerDialog::updateView()
{
    // This has to be asked before the row count, which is zero in both cases: without headers the
    // user must import a file, while with headers only the search needs changing.
    if (headers_.isEmpty()) {
        placeholder_->setText(QStringLiteral("Keine Spalten verfügbar.\nBitte zuerst eine Datei importieren."));
        stack_->setCurrentWidget(placeholder_);
    } else if (model_->rowCount() == 0) {
        placeholder_->setText(QStringLiteral("Keine Übereinstimmung"));
        stack_->setCurrentWidget(placeholder_);
    } else {
        stack_->setCurrentWidget(list_);
    }
}

} // namespace velun
