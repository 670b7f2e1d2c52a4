#pragma once

#include "domain/models/imported_member.h"

#include <QAbstractListModel>
#include <QList>
#include <vector>

namespace velun {

// The entries of an opened call list that pass the search, in the list's order. Holds the
// list itself, so marks change in one place.
class ImportedMemberModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { DisplayNameRole = Qt::UserRole + 1, OgNameRole, PhoneRole, StatusRole, IndexRole };
    enum Status { Open = 0, Reached = 1, NotReached = 2 };

    explicit ImportedMemberModel(QObject* parent = nullptr);

    void setEntries(QList<ImportedMember> entries);
    const QList<ImportedMember>& entries() const { return entries_; }
    // Entry `index` of the whole list (not of the shown rows).
    void setMark(int index, bool reached);
    // Empty passes all; else the display name or the local group, lower-cased, contains it.
    void setSearch(const QString& text);
    // The index into entries() of a shown row.
    int entryIndex(int row) const { return shown_[std::size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void refilter();

    QList<ImportedMember> entries_;
    QString search_;
    std::vector<int> shown_;
};

} // namespace velun
