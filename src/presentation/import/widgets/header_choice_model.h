#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

namespace velun {

// The non-empty headers of a file in file order, once for every drop-down of a dialog, with
// where each text stands (a file may repeat a header).
struct FileHeaders {
    explicit FileHeaders(const QStringList& fileHeaders);

    QStringList texts;
    QHash<QString, QList<int>> positions;
};

// The entries of one drop-down of the column resolution: for an optional field "Ignorieren"
// first, then every header of the file that is not taken elsewhere, in file order, and last a
// choice that is taken elsewhere since, so that it stays visible. The headers are shared, not
// copied, and a new offer takes out and puts in only the entries that differ: a file of any
// width fills its boxes at once, and a choice in one box changes single entries of the others
// (a box filled anew would tell assistive tools of a new current entry, in every box at once).
class HeaderChoiceModel : public QAbstractListModel {
public:
    HeaderChoiceModel(std::shared_ptr<const FileHeaders> headers, bool leadingIgnore, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Offers every header but those in `notOffered`; `kept` (a chosen header) is shown last when
    // it is not offered.
    void setOffer(const QSet<QString>& notOffered, const std::optional<QString>& kept);
    // The row that shows `header`, -1 when none does.
    int rowOf(const QString& header) const;

    static QString ignoreLabel();

private:
    int lead() const { return leadingIgnore_ ? 1 : 0; }
    // The row of the header at `position`, counted as if it were offered.
    int rowAt(int position) const;
    // The position in the headers of the offered entry in `row` (without the lead).
    int positionOf(int row) const;
    void hide(int position);
    void show(int position);

    std::shared_ptr<const FileHeaders> headers_;
    bool leadingIgnore_;
    QList<int> hidden_; // positions not offered, ascending; few, the headers taken elsewhere
    int kept_ = -1;     // position of the choice shown last, or -1
    bool offered_ = false;
};

} // namespace velun
