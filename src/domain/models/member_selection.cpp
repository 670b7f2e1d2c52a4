/*
 * Copies a selection out as a list and compares two selections row by row, whatever lists they
 * were picked from.
 */
#include "domain/models/member_selection.h"

namespace velun {

QList<MemberData> MemberSelection::toList() const
{
    if (whole_)
        return all_;
    QList<MemberData> out;
    out.reserve(positions_.size());
    for (qsizetype p : positions_)
        out.append(all_.at(p));
    return out;
}

bool MemberSelection::operator==(const MemberSelection& other) const
{
    if (size() != other.size())
        return false;
    for (qsizetype i = 0; i < size(); ++i) {
        const MemberData& a = at(i);
        const MemberData& b = other.at(i);
        // Selections sharing one list yield the same row addresses, which spares comparing the
        // fields.
        if (&a != &b && !(a == b))
            return false;
    }
    return true;
}

} // namespace velun
