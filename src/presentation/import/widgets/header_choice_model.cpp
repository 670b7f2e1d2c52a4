/*
 * Turns the headers of a file into the rows of a drop-down and keeps those rows current while
 * headers become taken or free. The state is held in positions, which are indexes into the shared
 * texts; rows are worked out from them on demand: the lead, the texts whose position is not in
 * hidden_, then kept_. setOffer changes that state and announces each change as rows removed or
 * inserted. Until its first call the model has no rows.
 */
#include "presentation/import/widgets/header_choice_model.h"

#include "core/theme/app_theme.h"

#include <QColor>
#include <QFont>

#include <algorithm>

namespace velun {

FileHeaders::FileHeaders(const QStringList& fileHeaders)
{
    for (const QString& h : fileHeaders) {
        if (h.isEmpty())
            continue;
        // The size before the append is the index the text is about to get: "A", "", "B", "A"
        // gives the texts A, B, A and the positions A: 0, 2 and B: 1.
        positions[h].append(int(texts.size()));
        texts.append(h);
    }
}

HeaderChoiceModel::HeaderChoiceModel(std::shared_ptr<const FileHeaders> headers, bool leadingIgnore, QObject* parent)
    : QAbstractListModel(parent), headers_(std::move(headers)), leadingIgnore_(leadingIgnore)
{
}

QString HeaderChoiceModel::ignoreLabel()
{
    return QStringLiteral("Ignorieren");
}

int HeaderChoiceModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !offered_)
        return 0;
    return lead() + int(headers_->texts.size() - hidden_.size()) + (kept_ >= 0 ? 1 : 0);
}

QVariant HeaderChoiceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (leadingIgnore_ && index.row() == 0) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return ignoreLabel();
        case Qt::FontRole: {
            // Only the slant: the box's own font fills in the rest.
            QFont italic;
            italic.setItalic(true);
            return italic;
        }
        case Qt::ForegroundRole:
            return AppTheme::current().mutedText;
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::UserRole)
        return {};
    const int offered = index.row() - lead();
    const bool last = kept_ >= 0 && index.row() == rowCount() - 1;
    return headers_->texts.at(last ? kept_ : positionOf(offered));
}

// Steps past each hidden position at or below the current one. With 1 and 2 hidden, row 1 moves to
// 2, then to 3. The early break relies on hidden_ being ascending.
int HeaderChoiceModel::positionOf(int row) const
{
    int position = row;
    for (const int h : hidden_) {
        if (h > position)
            break;
        ++position;
    }
    return position;
}

// With a lead and 1 and 3 hidden, position 4 has two hidden before it and stands in row 1 + 4 - 2
// = 3.
int HeaderChoiceModel::rowAt(int position) const
{
    const auto before = std::lower_bound(hidden_.cbegin(), hidden_.cend(), position) - hidden_.cbegin();
    return lead() + position - int(before);
}

// The row is the same before and after the insertion, as rowAt counts only smaller positions; show
// relies on this too.
void HeaderChoiceModel::hide(int position)
{
    const int row = rowAt(position);
    beginRemoveRows({}, row, row);
    hidden_.insert(std::lower_bound(hidden_.begin(), hidden_.end(), position), position);
    endRemoveRows();
}

void HeaderChoiceModel::show(int position)
{
    const int row = rowAt(position);
    beginInsertRows({}, row, row);
    hidden_.erase(std::lower_bound(hidden_.begin(), hidden_.end(), position));
    endInsertRows();
}

void HeaderChoiceModel::setOffer(const QSet<QString>& notOffered, const std::optional<QString>& kept)
{
    QList<int> hidden;
    for (const QString& text : notOffered)
        hidden += headers_->positions.value(text);
    // A QSet has no order, but the searches and differences below need ascending positions.
    std::sort(hidden.begin(), hidden.end());
    int keep = -1;
    if (kept && notOffered.contains(*kept) && headers_->positions.contains(*kept))
        keep = headers_->positions.value(*kept).first();
    if (!offered_) {
        // The first offer comes in as rows put in, not as a model that has them from the start:
        // a box that is handed a filled model stands on its first entry, and a required field's
        // box must stand on none.
        const int count = lead() + int(headers_->texts.size() - hidden.size()) + (keep >= 0 ? 1 : 0);
        if (count > 0)
            beginInsertRows({}, 0, count - 1);
        offered_ = true;
        hidden_ = hidden;
        kept_ = keep;
        if (count > 0)
            endInsertRows();
        return;
    }

    // The old last entry goes before the others change and the new one comes after them, so its
    // row is the final one each time.
    if (kept_ >= 0 && kept_ != keep) {
        const int last = rowCount() - 1;
        beginRemoveRows({}, last, last);
        kept_ = -1;
        endRemoveRows();
    }
    // Both lists are short and ascending: the entries that differ are found side by side.
    QList<int> toHide, toShow;
    std::set_difference(hidden.cbegin(), hidden.cend(), hidden_.cbegin(), hidden_.cend(), std::back_inserter(toHide));
    std::set_difference(hidden_.cbegin(), hidden_.cend(), hidden.cbegin(), hidden.cend(), std::back_inserter(toShow));
    for (const int p : toHide)
        hide(p);
    for (const int p : toShow)
        show(p);
    if (keep >= 0 && kept_ != keep) {
        const int last = rowCount();
        beginInsertRows({}, last, last);
        kept_ = keep;
        endInsertRows();
    }
}

int HeaderChoiceModel::rowOf(const QString& header) const
{
    const auto found = headers_->positions.constFind(header);
    if (found == headers_->positions.cend())
        return -1;
    // The first position is enough: setOffer hides a repeated text at all its positions together.
    const int position = found->first();
    if (!std::binary_search(hidden_.cbegin(), hidden_.cend(), position))
        return rowAt(position);
    return kept_ >= 0 && headers_->texts.at(kept_) == header ? rowCount() - 1 : -1;
}

} // namespace velun
