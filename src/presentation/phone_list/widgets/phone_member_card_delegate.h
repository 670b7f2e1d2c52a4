#pragma once

#include "presentation/phone_list/widgets/phone_member_model.h"

#include <QStyledItemDelegate>

namespace velun {

// Draws one member card of the phone list: status icons or the check box, name, activity,
// group and numbers, the last call, the delegate label and the call button.
class PhoneMemberCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Where the parts of a card lie; empty rectangles for parts the card does not show.
    struct Layout {
        QRect card;
        QRect leading;    // status icons or check box
        QRect title, activity, line, lastCall;
        QRect label;      // delegate label
        QRect labelClose; // its close icon
        QRect call;       // call button
    };

    explicit PhoneMemberCardDelegate(QObject* parent = nullptr);

    static Layout layout(const QRect& rect, const PhoneMemberCard& card, const QFont& font, bool assignMode);
    // "dd.MM.yyyy" of the newest call, with " (nicht erreicht)" when it missed.
    static QString lastCallText(const PhoneMemberCard& card);
    static QString lineText(const PhoneMemberCard& card);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace velun
