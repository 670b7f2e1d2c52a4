#pragma once

#include "core/access/row_actions_view.h"
#include "presentation/dashboard/widgets/dashboard_icons.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>

namespace velun {

// One row of the birthday overview or the jubilee list: a bold heading (a day, a month) or a
// person with a few text lines and small action buttons.
struct CongratsEntry {
    enum class Kind { Heading, Person };
    enum class LineStyle { Name, Small, Accent, Plain };
    struct Line {
        QString text;
        LineStyle style = LineStyle::Plain;
    };
    struct Action {
        QString key;
        QString tooltip;
        DashboardIcon icon = DashboardIcon::Phone;
    };

    Kind kind = Kind::Person;
    QString heading;
    QList<Line> lines;
    QList<Action> actions;
    int source = -1; // the caller's index of the person
};

class CongratsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setEntries(QList<CongratsEntry> entries);
    const QList<CongratsEntry>& entries() const { return entries_; }
    const CongratsEntry& entry(int row) const { return entries_[row]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<CongratsEntry> entries_;
};

// Paints the rows; where the buttons of a person lie is its own affair.
class CongratsListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CongratsListDelegate(const CongratsListModel* model, QColor accent, QObject* parent);
    static QRect buttonRect(const QRect& row, const CongratsEntry& entry, int action, const QFont& font);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const CongratsListModel* model_;
    QColor accent_;
};

// A list of headings and people that can grow to thousands of rows: one model, one view.
// A press on a button reports the button; a press elsewhere on a person reports the person
// (by mouse, keyboard or assistive tool alike).
class CongratsListView : public RowActionsView {
    Q_OBJECT
public:
    CongratsListView(QColor accent, QWidget* parent = nullptr);
    CongratsListModel* model() const { return model_; }
    void setEntries(QList<CongratsEntry> entries) { model_->setEntries(std::move(entries)); }

    // Shows every row without scrolling (the home screen's cards scroll with their page).
    void fitToContents();
    // Where the button `key` of `row` is on the viewport (empty when the row has none).
    QRect buttonRect(int row, const QString& key) const;
    // Wide enough for a name and its buttons; a card column is as wide as its widest block.
    QSize sizeHint() const override;

    bool isRowPressable(int row) const override;
    int rowActionCount(int row) const override;
    QString rowActionName(int row, int action) const override;
    QRect rowActionRect(int row, int action) const override;
    void pressRow(int row, int action) override;

Q_SIGNALS:
    void actionTriggered(int source, const QString& key);
    void personTriggered(int source);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The action under `pos` of the person at `row`, or -1.
    int actionAt(int row, const QPoint& pos) const;

    CongratsListModel* model_;
};

} // namespace velun
