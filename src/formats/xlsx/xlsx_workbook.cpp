/*
 * Looks up sheets, rows and cells in the sorted arrays of a workbook, and keeps the cells' texts.
 * Both searches are binary and rely on rows_ and cells_ being in ascending order. XlsxTextStore
 * hands out views into its own blocks, so they last until clear() or the store's end.
 */
#include "formats/xlsx/xlsx_workbook.h"

#include <algorithm>
#include <cstring>

namespace velun {

const XlsxCell* XlsxRow::cell(int column) const
{
    if (column < 0)
        return nullptr;
    auto it = std::lower_bound(cells_.begin(), cells_.end(), std::uint32_t(column),
                               [](const XlsxCell& c, std::uint32_t col) { return c.column < col; });
    return (it != cells_.end() && it->column == std::uint32_t(column)) ? &*it : nullptr;
}

XlsxRow XlsxSheet::row(int index) const
{
    if (index < 0 || index >= rowCount_)
        return {};
    auto it = std::lower_bound(rows_.begin(), rows_.end(), std::uint32_t(index),
                               [](const RowStart& r, std::uint32_t i) { return r.index < i; });
    if (it == rows_.end() || it->index != std::uint32_t(index))
        return {};
    // A row's cells end where the next indexed row begins: with firstCell 0 and 3 and seven cells
    // in all, the rows hold cells 0 to 2 and 3 to 6.
    const std::size_t end = (it + 1 == rows_.end()) ? cells_.size() : (it + 1)->firstCell;
    return XlsxRow(std::span<const XlsxCell>(cells_.data() + it->firstCell, end - it->firstCell));
}

const XlsxSheet* XlsxWorkbook::sheet(const QString& name) const
{
    for (const auto& s : sheets_)
        if (s.name() == name)
            return &s;
    return nullptr;
}

std::string_view XlsxTextStore::add(std::string_view text)
{
    if (text.empty())
        return std::string_view("", 0);
    // A text is never split: the rest of the current block is given up, and one above 256 KiB gets
    // a block of its own size. Earlier blocks stay in place, so views already handed out remain
    // valid.
    if (text.size() > left_) {
        constexpr std::size_t blockSize = 256 * 1024;
        const std::size_t size = std::max(blockSize, text.size());
        if (blocks_.empty())
            firstBlockSize_ = size;
        blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
        free_ = blocks_.back().get();
        left_ = size;
    }
    std::memcpy(free_, text.data(), text.size());
    std::string_view stored(free_, text.size());
    free_ += text.size();
    left_ -= text.size();
    total_ += text.size();
    return stored;
}

void XlsxTextStore::clear()
{
    if (blocks_.empty())
        return;
    // Views from before now point at memory that the next add() overwrites.
    blocks_.resize(1);
    free_ = blocks_.front().get();
    left_ = firstBlockSize_;
    total_ = 0;
}

} // namespace velun
