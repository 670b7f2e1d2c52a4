#pragma once

#include <QList>

#include <cstddef>
#include <utility>
#include <vector>

namespace velun {

// Puts `rows` in the order `order` gives (order[i] is the position of the row that goes to i),
// moving the rows along the permutation's cycles: each row moves about once and no second list
// of rows is made, which counts for lists of wide rows.
template <class T> void reorderInPlace(QList<T>& rows, const std::vector<qsizetype>& order)
{
    T* d = rows.data();
    std::vector<bool> placed(order.size());
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[start])
            continue;
        T held = std::move(d[start]);
        std::size_t at = start;
        for (;;) {
            placed[at] = true;
            const std::size_t from = std::size_t(order[at]);
            if (from == start) {
                d[at] = std::move(held);
                break;
            }
            d[at] = std::move(d[from]);
            at = from;
        }
    }
}

} // namespace velun
