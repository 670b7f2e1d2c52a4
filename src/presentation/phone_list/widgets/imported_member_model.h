#pragma once

#include "domain/models/imported_member.h"

#include <QAbstractListModel>
#include <QList>
#include <cstdint>
#include <vector>

namespace velun {

// The entries of an opened call list that pass the search, in the list's order. The entries
// stay as they were read; the marks are kept beside them, so marking one entry of a long list
// copies nothing (a save may still be reading the entries on another thread).
class ImportedMemberModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { DisplayNameRole = Qt::UserRole + 1, OgNameRole, PhoneRole, StatusRole, IndexRole };
    enum Status { Open = 0, Reached = 1, NotReached = 2 };

    explicit ImportedMemberModel(QObject* parent = nullptr);

    void setEntries(QList<ImportedMember> entries);
    // The entries as read, without the marks made since.
    const QList<ImportedMember>& readEntries() const { return entries_; }
    // The entries with their current marks.
    QList<ImportedMember> entries() const;
    ImportedMember entry(int index) const;
    int entryCount() const { return int(entries_.size()); }
    bool isReached(int index) const { return marks_[std::size_t(index)] & reachedBit; }
    bool isNotReached(int index) const { return marks_[std::size_t(index)] & notReachedBit; }
    // One byte per entry: bit 0 reached, bit 1 not reached.
    const std::vector<std::uint8_t>& marks() const { return marks_; }
    static void applyMarks(QList<ImportedMember>& entries, const std::vector<std::uint8_t>& marks);
    // Entry `index` of the whole list (not of the shown rows).
    void setMark(int index, bool reached);
    // A text that folds to nothing passes all; else the display name or the local group, folded
    // (foldForSearch), contains the folded text.
    void setSearch(const QString& text);
    // The index into entries() of a shown row.
    int entryIndex(int row) const { return shown_[std::size_t(row)]; }

    // What a screen reader reads for a card: the name, the number shown, the local group and the
    // mark ("Neuname, Anna, 0171 2000, nicht angerufen").
    static QString spokenText(const ImportedMember& entry, Status status);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void refilter();

    static constexpr std::uint8_t reachedBit = 1, notReachedBit = 2;

    QList<ImportedMember> entries_;
    std::vector<std::uint8_t> marks_;
    QString search_;
    std::vector<int> shown_;
};

} // namespace velun
