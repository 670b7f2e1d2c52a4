#pragma once

#include "data/database/tables/members_table.h"
#include "domain/models/member_selection.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

namespace velun {

enum class MemberSortField { name, ogName };
enum class MemberSortOrder { asc, desc };

// The sort bar of member lists: "Name" always, "OG" when offered. The active choice shows
// its direction; a tap hands the tapped field to the screen, which decides the new order.
class MemberSortBar : public QWidget {
    Q_OBJECT
public:
    using TapAction = std::function<void(MemberSortField)>;

    MemberSortBar(MemberSortField field, MemberSortOrder order, TapAction onTap, bool showOgOption, bool lfAccent,
                  std::optional<QColor> accent = std::nullopt, QWidget* parent = nullptr);

    void setSort(MemberSortField field, MemberSortOrder order);
    void setShowOgOption(bool show);
    void setLfAccent(bool lf);
    void setAccentColor(std::optional<QColor> accent);

    QColor accentColor() const;

    // A sorted copy: by last then first name, or by local group then last name; lower case,
    // plain code-unit order (umlauts after "z"). Equal members keep their order.
    static QList<MemberData> sortMembers(const QList<MemberData>& members, MemberSortField field, MemberSortOrder order);
    // The same order as positions into `members`, for callers that keep the rows where they are.
    static QList<qsizetype> sortedPositions(
        const QList<MemberData>& members, MemberSortField field, MemberSortOrder order);
    // The members of a selection in that order, as positions into the selection's source.
    static QList<qsizetype> sortedPositions(
        const MemberSelection& members, MemberSortField field, MemberSortOrder order);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    MemberSortField field_;
    MemberSortOrder order_;
    TapAction onTap_;
    bool showOg_;
    bool lf_;
    std::optional<QColor> accent_;
    QPushButton* name_ = nullptr;
    QPushButton* og_ = nullptr;
};

} // namespace velun
