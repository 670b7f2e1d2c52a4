#pragma once

#include <QStyledItemDelegate>

namespace velun {

// Draws one entry of an opened call list as a card: status symbol, name, local group and
// the number to call.
class ImportedMemberCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace velun
