/*
 * Holds the entries of a call list and serves those that match the search text as rows. Call marks
 * live in marks_, one byte per entry at the same index, and overlay the flags that came with
 * entries_; entries() and entry() merge them into copies. shown_ maps each row to an entry index
 * and is rebuilt inside a model reset when entries or search change. setMark() and entry()
 * therefore take entry indexes, as IndexRole gives them, and not rows.
 */
#include "presentation/phone_list/widgets/imported_member_model.h"

#include "core/utils/isolated_text.h"
#include "core/utils/search_fold.h"

namespace velun {

ImportedMemberModel::ImportedMemberModel(QObject* parent) : QAbstractListModel(parent) {}

void ImportedMemberModel::setEntries(QList<ImportedMember> entries)
{
    beginResetModel();
    entries_ = std::move(entries);
    marks_.assign(std::size_t(entries_.size()), 0);
    for (qsizetype i = 0; i < entries_.size(); ++i)
        marks_[std::size_t(i)] = (entries_[i].reached ? reachedBit : 0) | (entries_[i].notReached ? notReachedBit : 0);
    // New entries drop the old search, so the whole list is shown until setSearch() is called
    // again.
    search_.clear();
    shown_.clear();
    for (int i = 0; i < entries_.size(); ++i)
        shown_.push_back(i);
    endResetModel();
}

void ImportedMemberModel::setMark(int index, bool reached)
{
    if (index < 0 || index >= entries_.size())
        return;
    // The new mark replaces both bits, so an entry that came in with both ends up with one.
    marks_[std::size_t(index)] = reached ? reachedBit : notReachedBit;
    // Binary search works because shown_ is filled in rising order. With shown_ {2, 5, 9}, index 5
    // is row 1; index 4 lands on the 5, does not match and gives no signal, though its mark is
    // kept.
    const auto it = std::lower_bound(shown_.begin(), shown_.end(), index);
    if (it != shown_.end() && *it == index) {
        const QModelIndex changed = this->index(int(it - shown_.begin()));
        Q_EMIT dataChanged(changed, changed);
    }
}

QList<ImportedMember> ImportedMemberModel::entries() const
{
    QList<ImportedMember> out = entries_;
    applyMarks(out, marks_);
    return out;
}

ImportedMember ImportedMemberModel::entry(int index) const
{
    ImportedMember m = entries_.value(index);
    if (index >= 0 && index < entries_.size()) {
        m.reached = isReached(index);
        m.notReached = isNotReached(index);
    }
    return m;
}

void ImportedMemberModel::applyMarks(QList<ImportedMember>& entries, const std::vector<std::uint8_t>& marks)
{
    // Stops at the shorter of the two, so entries without a mark byte keep their own flags.
    for (qsizetype i = 0; i < entries.size() && std::size_t(i) < marks.size(); ++i) {
        entries[i].reached = marks[std::size_t(i)] & reachedBit;
        entries[i].notReached = marks[std::size_t(i)] & notReachedBit;
    }
}

void ImportedMemberModel::setSearch(const QString& text)
{
    if (text == search_)
        return;
    beginResetModel();
    search_ = text;
    refilter();
    endResetModel();
}

void ImportedMemberModel::refilter()
{
    shown_.clear();
    // Needle and texts go through the same folding, so they can be compared. An empty needle lets
    // each entry through.
    const QString needle = foldForSearch(search_);
    for (int i = 0; i < entries_.size(); ++i) {
        const ImportedMember& m = entries_[i];
        if (needle.isEmpty() || foldForSearch(m.displayName()).contains(needle)
            || (m.ogName && foldForSearch(*m.ogName).contains(needle)))
            shown_.push_back(i);
    }
}

int ImportedMemberModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant ImportedMemberModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(shown_.size()))
        return {};
    const int i = shown_[std::size_t(index.row())];
    const ImportedMember& m = entries_[i];
    switch (role) {
    case Qt::DisplayRole:
    case DisplayNameRole:
        return m.displayName();
    case Qt::AccessibleTextRole:
        return spokenText(m, isReached(i) ? Reached : isNotReached(i) ? NotReached : Open);
    case OgNameRole:
        return m.ogName.value_or(QString());
    case PhoneRole:
        // An empty mobile number counts as missing, so the landline is used; with neither, the
        // result is an empty string.
        return m.mobile && !m.mobile->isEmpty() ? *m.mobile : m.landline.value_or(QString());
    case StatusRole:
        // Reached wins if both bits are set, as in the spoken text above.
        return isReached(i) ? Reached : isNotReached(i) ? NotReached : Open;
    case IndexRole:
        return i;
    default:
        return {};
    }
}

QString ImportedMemberModel::spokenText(const ImportedMember& m, Status status)
{
    QStringList parts { m.displayName() };
    const QString phone = m.mobile && !m.mobile->isEmpty() ? *m.mobile : m.landline.value_or(QString());
    // A missing number is said aloud, whereas a missing group is simply left out.
    parts << (phone.isEmpty() ? QStringLiteral("Keine Nummer") : isolated(phone));
    if (m.ogName && !m.ogName->isEmpty())
        parts << QStringLiteral("OG: ") + isolated(*m.ogName);
    parts << (status == Reached ? QStringLiteral("erreicht")
            : status == NotReached ? QStringLiteral("nicht erreicht")
                                   : QStringLiteral("nicht angerufen"));
    return parts.join(QStringLiteral(", "));
}

} // namespace velun
