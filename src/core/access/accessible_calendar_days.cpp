/*
 * Gives the grid of days in a QCalendarWidget an accessible table whose cells speak the whole
 * date. makeCalendarDaysAccessible() installs a factory, which answers a request for the grid's
 * view with that table. The table makes a cell when its place is first asked for and keeps its id
 * until the table is destroyed. A cell knows its place, not its day: it works the day out from the
 * model and the shown month whenever asked. When the page or the selection changes, the table goes
 * through the cells made so far, and those whose name was read report the new one.
 */
#include "core/access/accessible_calendar_days.h"

#include "core/access/accessible_interfaces.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCalendarWidget>
#include <QDate>
#include <QHash>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPointer>
#include <QTableView>

#include <optional>

namespace velun {

namespace {

// The day a cell of the calendar's grid of days stands for; invalid for a cell of the heads.
QDate dayOfCalendarCell(const QCalendarWidget* calendar, const QModelIndex& cell)
{
    const QAbstractItemModel* model = cell.model();
    // With a vertical header, column 0 holds week numbers, which would otherwise pass for days:
    // week 5 would read as the 5th.
    if (!model || (calendar->verticalHeaderFormat() != QCalendarWidget::NoVerticalHeader && cell.column() == 0))
        return {};
    // The grid shows six weeks around the shown month, so a high day number in its first two
    // weeks belongs to the month before and a low one in its last two weeks to the month after.
    bool ok = false;
    const int day = cell.data(Qt::DisplayRole).toString().toInt(&ok);
    // The weekday names, when shown, take an extra row on top, so weeks are counted from the last
    // six rows. With 7 rows, row 0 gives -1 (the names) and row 1 gives week 0; with 6 rows, row 0
    // is week 0.
    const int week = cell.row() - (model->rowCount() - 6);
    if (!ok || day < 1 || week < 0)
        return {};
    // Starting from the 1st, a step of one month is never cut short by a shorter month. For
    // December 2026 with weeks from Monday, the 30 in week 0 becomes 30 November 2026 and the 1 in
    // week 4 becomes 1 January 2027.
    const QDate first(calendar->yearShown(), calendar->monthShown(), 1);
    QDate month = first;
    if (week < 2 && day > 20)
        month = first.addMonths(-1);
    else if (week >= 4 && day < 15)
        month = first.addMonths(1);
    return QDate(month.year(), month.month(), day);
}

QCalendarWidget* calendarOf(const QTableView* view)
{
    return view ? qobject_cast<QCalendarWidget*>(view->parentWidget()) : nullptr;
}

// Qt's table view numbers the children of its interface as if both its heads were shown, and
// sends its focus and selection events with that number: a cell's child index is counted so too.
int childIndex(const QTableView* view, int row, int column)
{
    // Place 0 of each line and the whole first line belong to the heads. With 7 columns a line has
    // 8 places, so cell (1, 0) gets 2 * 8 + 0 + 1 = 17. child() undoes the same sum and must
    // change along with it.
    return (row + 1) * (view->model()->columnCount() + 1) + column + 1;
}

class CalendarDaysAccessible;

// One cell of the grid: a day, or a head of the weekdays.
class CalendarDayAccessible : public QAccessibleInterface,
                              public QAccessibleTableCellInterface,
                              public QAccessibleActionInterface {
public:
    CalendarDayAccessible(QTableView* view, int row, int column)
        : view_(view)
        , row_(row)
        , column_(column)
    {
    }

    bool isValid() const override
    {
        // The model's size is read anew, since showing or hiding the heads can add or remove a row
        // or column; a cell past the new edge turns invalid.
        return view_ && view_->model() && row_ < view_->model()->rowCount() && column_ < view_->model()->columnCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        // Reading the name also records it in toldName_, and from then on tellChange() reports
        // when it no longer holds.
        if (t != QAccessible::Name || !isValid())
            return {};
        toldName_ = name();
        return *toldName_;
    }
    void setText(QAccessible::Text, const QString&) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = view_->visualRect(index());
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QRect r = view_->visualRect(index());
        s.invisible = !view_->isVisible() || !view_->viewport()->rect().intersects(r);
        s.offscreen = s.invisible;
        const QDate day = dayOfCalendarCell(calendarOf(view_), index());
        // Weekday names and week numbers stop here: they have a visibility, but can be neither
        // focused nor chosen.
        if (!day.isValid())
            return s;
        if (!inRange(day)) {
            s.disabled = true;
            return s;
        }
        s.focusable = true;
        s.selectable = true;
        s.selected = isSelected();
        // Qt keeps a current cell also while the keyboard is elsewhere in the picker.
        s.focused = view_->hasFocus() && view_->currentIndex() == index();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The pointer leaves as void*, so it must be cast to the right base here: with several
        // bases, their addresses within the object differ.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // QAccessibleTableCellInterface
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    bool isSelected() const override
    {
        return isValid() && view_->selectionModel() && view_->selectionModel()->isSelected(index());
    }
    QAccessibleInterface* table() const override { return parent(); }

    // QAccessibleActionInterface: the toggle of Qt's cells, which takes the day as a click does.
    QStringList actionNames() const override
    {
        const QDate day = isValid() ? dayOfCalendarCell(calendarOf(view_), index()) : QDate();
        return day.isValid() && inRange(day) ? QStringList { toggleAction() } : QStringList();
    }
    void doAction(const QString& action) override
    {
        // Without an action the cell is a head, out of range or no longer in the grid; past this
        // check the day is valid and may be chosen.
        if (action != toggleAction() || actionNames().isEmpty())
            return;
        QCalendarWidget* calendar = calendarOf(view_);
        // Worked out now and carried by value, because this place may show another date when the
        // call runs. The calendar is the call's context, so Qt drops the call if the calendar is
        // destroyed first.
        const QDate day = dayOfCalendarCell(calendar, index());
        // From the event loop, as a click arrives: the day may show another month, which
        // renames the cells.
        QMetaObject::invokeMethod(
            calendar, [calendar, day] { calendar->setSelectedDate(day); }, Qt::QueuedConnection);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Tells a reader the new name of a cell it has read, as the month or the chosen day changes.
    void tellChange()
    {
        // Cells never read stay silent; otherwise turning a page could announce all 42 days.
        if (!toldName_ || !isValid())
            return;
        // A copy, since text() writes toldName_ itself if the name is read during the call.
        std::optional<QString> told = toldName_;
        std::optional<QString> description = QString();
        tellTextChanges(this, told, description);
        toldName_ = told;
    }

private:
    // Callers must have checked isValid(): neither the view nor its model is tested here. The
    // index is built on each call rather than stored, as a QModelIndex does not stay good across
    // model changes.
    QModelIndex index() const { return view_->model()->index(row_, column_); }

    bool inRange(const QDate& day) const
    {
        const QCalendarWidget* calendar = calendarOf(view_);
        return calendar && day >= calendar->minimumDate() && day <= calendar->maximumDate();
    }

    QString name() const
    {
        const QCalendarWidget* calendar = calendarOf(view_);
        const QDate day = calendar ? dayOfCalendarCell(calendar, index()) : QDate();
        if (!day.isValid())
            return index().data(Qt::DisplayRole).toString();
        QString text = QLocale(QLocale::German).toString(day, QStringLiteral("dddd, d. MMMM yyyy"));
        if (day == QDate::currentDate())
            text += QStringLiteral(", heute");
        // "heute" can stand with either of these, but a day out of range is never also called
        // chosen. If 13 December 2026 is both today and selected, the name ends in ", heute,
        // gewählt".
        if (!inRange(day))
            text += QStringLiteral(", nicht verfügbar");
        else if (day == calendar->selectedDate())
            text += QStringLiteral(", gewählt");
        return text;
    }

    // Turns null when the view is destroyed, which makes isValid() false for an interface still
    // held then.
    QPointer<QTableView> view_;
    int row_;
    int column_;
    // The name a reader was last given, without a value until it is first read. Mutable because
    // text() is const.
    mutable std::optional<QString> toldName_;
};

// The grid: a table of the cells above, numbered as Qt numbers them.
class CalendarDaysAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit CalendarDaysAccessible(QTableView* view)
        : QAccessibleWidget(view, QAccessible::Table)
    {
        // Told before the grid's focus moves to the new day: the calendar turns its page and
        // selects the day before it makes that day's cell current.
        const auto tell = [this] { tellChanges(); };
        // Both signals are needed: a new page renames the cells, and a new selection moves ",
        // gewählt" from one to another. The table is no QObject, so the view serves as context and
        // the handles are kept for the destructor.
        if (QCalendarWidget* calendar = calendarOf(view))
            connections_ << QObject::connect(calendar, &QCalendarWidget::currentPageChanged, view, tell);
        if (QItemSelectionModel* selection = view->selectionModel())
            connections_ << QObject::connect(selection, &QItemSelectionModel::selectionChanged, view, tell);
    }
    ~CalendarDaysAccessible() override
    {
        // The lambdas hold this table's address and stay connected as long as the view lives, so
        // they must go with the table.
        for (const QMetaObject::Connection& c : std::as_const(connections_))
            QObject::disconnect(c);
        // The cells belong to Qt's cache since they were registered, and have no QObject to be
        // dropped with, so they are deleted by id here.
        for (const QAccessible::Id id : std::as_const(cells_))
            QAccessible::deleteAccessibleInterface(id);
    }

    QTableView* view() const { return static_cast<QTableView*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override
    {
        // Includes the places of the heads, for which child() returns null: 7 rows and 7 columns
        // make 8 * 8 = 64.
        const QAbstractItemModel* model = view()->model();
        return model ? (model->rowCount() + 1) * (model->columnCount() + 1) : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        const QAbstractItemModel* model = view()->model();
        if (!model || index < 0)
            return nullptr;
        // With 7 columns, index 17 gives row 17 / 8 - 1 = 1 and column 17 % 8 - 1 = 0, while index
        // 8 gives column -1, a head's place.
        const int columns = model->columnCount() + 1;
        const int row = index / columns - 1;
        const int column = index % columns - 1;
        // The places of the heads, which the calendar never shows.
        if (row < 0 || column < 0)
            return nullptr;
        return cellAt(row, column);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A cell of another table would give a plausible but wrong number, so its parent must be
        // this very table.
        const auto* cell = dynamic_cast<const QAccessibleTableCellInterface*>(child);
        if (!cell || !view()->model() || child->parent() != this)
            return -1;
        return childIndex(view(), cell->rowIndex(), cell->columnIndex());
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        if (!view()->hasFocus() || !current.isValid())
            return nullptr;
        return cellAt(current.row(), current.column());
    }

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        const QAbstractItemModel* model = view()->model();
        if (!model || row < 0 || column < 0 || row >= model->rowCount() || column >= model->columnCount())
            return nullptr;
        // value() gives 0 for a place not asked for yet. Ids are kept instead of pointers, so that
        // an interface deleted in the meantime is noticed by the second lookup and made anew.
        const QPair<int, int> key(row, column);
        if (const QAccessible::Id id = cells_.value(key)) {
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(id))
                return known;
        }
        auto* made = new CalendarDayAccessible(view(), row, column);
        // One interface per place matters beyond saving memory: a second one would not know which
        // name the first has told.
        cells_.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int columnCount() const override { return view()->model() ? view()->model()->columnCount() : 0; }
    int rowCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }
    int selectedCellCount() const override { return int(selectedIndexes().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        for (const QModelIndex& index : selectedIndexes())
            cells << cellAt(index.row(), index.column());
        return cells;
    }
    // Choosing goes by single days, so no whole row or column is ever reported as selected, and
    // requests to select one are declined.
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { }

private:
    QModelIndexList selectedIndexes() const
    {
        return view()->selectionModel() ? view()->selectionModel()->selectedIndexes() : QModelIndexList();
    }

    void tellChanges()
    {
        for (const QAccessible::Id id : std::as_const(cells_)) {
            if (auto* cell = dynamic_cast<CalendarDayAccessible*>(QAccessible::accessibleInterface(id)))
                cell->tellChange();
        }
    }

    mutable QHash<QPair<int, int>, QAccessible::Id> cells_;
    QList<QMetaObject::Connection> connections_;
};

QAccessibleInterface* calendarDaysFactory(const QString&, QObject* object)
{
    // Null leaves the object to other factories. The name is the one Qt gives the calendar's inner
    // view; the parent is checked too, as any view could bear that name.
    auto* view = qobject_cast<QTableView*>(object);
    if (view && view->objectName() == QLatin1String("qt_calendar_calendarview") && calendarOf(view))
        return new CalendarDaysAccessible(view);
    return nullptr;
}

} // namespace

void makeCalendarDaysAccessible(QCalendarWidget* calendar)
{
    // Must come before the query below: if the view has no interface yet, that query already makes
    // this table.
    installAccessibleFactory(calendarDaysFactory);
    auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    if (!view)
        return;
    // While a reader listens, Qt made its own interface as the calendar set up its grid: it goes,
    // so that the next request gets this one.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    // A table of this kind is kept, so a repeated call does not throw away its cells and the names
    // they have told.
    if (iface && !dynamic_cast<CalendarDaysAccessible*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace velun
