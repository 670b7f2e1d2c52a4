/*
 * Shows the recorded months as cards and leads from them to creating, opening and deleting a
 * month. Three provider cells feed the screen: the records, the marker count and the
 * previous-month warning. A change of one of them calls rebuild, which reads all three again and
 * builds the whole list anew. The actions do not edit the list themselves: they call the service,
 * invalidate the cells once it has finished and leave the redraw to the listeners. Failures of an
 * action end in a snack bar, whereas a failure of the records replaces the list with the error
 * page.
 */
#include "presentation/ehrenamt/ehrenamt_list_screen.h"

#include "core/theme/app_theme.h"

#include "core/state/providers.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/floating_action_button.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/models/ehrenamt_day.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/services/ehrenamt_service.h"
#include "presentation/ehrenamt/ehrenamt_detail_screen.h"
#include "presentation/ehrenamt/ehrenamt_format.h"
#include "presentation/ehrenamt/widgets/clickable_frame.h"
#include "presentation/ehrenamt/widgets/month_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velun {

namespace {

// The icon colour is worked out against the tinted background rather than the page, so the tint
// has to be known first. The style rule names the frame by its object name because QLabel derives
// from QFrame: a bare QFrame rule would put a box behind the icon and the text as well.
QFrame* banner(const QString& name, Symbol symbol, const QColor& iconColor, const QColor& background,
               const QString& text, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    const QColor behind = AppTheme::current().tint(background);
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; border-radius: 12px; }").arg(name, behind.name()));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    auto* icon = new QLabel(card);
    icon->setPixmap(symbolIcon(symbol, AppTheme::current().ink(iconColor, behind)).pixmap(24, 24));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new QLabel(text, card);
    label->setObjectName(QStringLiteral("text"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return card;
}

} // namespace

// The pages must exist before the cells are listened to, since rebuild switches between them. The
// closing call to rebuild draws the present state without waiting for a first change.
EhrenamtListScreen::EhrenamtListScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Ehrenamtspauschale"), this);
    column->addWidget(bar_);

    pages_ = new QStackedWidget(this);
    loading_ = addLoadingPage(pages_);
    error_ = addErrorPage(pages_);
    scroll_ = new QScrollArea(pages_);
    scroll_->setObjectName(QStringLiteral("list"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    pages_->addWidget(scroll_);
    column->addWidget(pages_, 1);

    fab_ = new FloatingActionButton(symbolIcon(Symbol::Add, Qt::white), QStringLiteral("Aktueller Monat"), this);
    fab_->setObjectName(QStringLiteral("currentMonth"));
    connect(fab_, &QPushButton::clicked, this, &EhrenamtListScreen::openCurrentMonth);

    for (const ProviderBase* cell : std::initializer_list<const ProviderBase*> {
             &allEhrenamtDocumentsProvider, &ehrenamtMarkerCountProvider, &ehrenamtPreviousMonthWarningProvider })
        container_.listen(*cell, this, [this] { rebuild(); });
    rebuild();
}

// The state is read off the page on show, so there is no flag to keep in step with rebuild.
// Loading is the remainder when neither the list nor the error page is current.
QString EhrenamtListScreen::stateName() const
{
    if (pages_->currentWidget() == scroll_)
        return QStringLiteral("list");
    if (pages_->currentWidget() == error_)
        return QStringLiteral("error");
    return QStringLiteral("loading");
}

// The cast relies on addErrorPage handing back a QLabel; a different kind of error page needs a
// change here too.
void EhrenamtListScreen::showError(const QString& message)
{
    static_cast<QLabel*>(error_)->setText(QStringLiteral("Fehler: ") + message);
    pages_->setCurrentWidget(error_);
}

// The page is decided in a fixed order: an exception while reading or an error of the records
// gives the error page, records without a value give the loading page, and after that the list is
// built.
void EhrenamtListScreen::rebuild()
{
    AsyncValue<QList<EhrenamtDocumentData>> records;
    AsyncValue<int> markers;
    AsyncValue<bool> warning;
    try {
        records = container_.read(allEhrenamtDocumentsProvider);
        markers = container_.read(ehrenamtMarkerCountProvider);
        warning = container_.read(ehrenamtPreviousMonthWarningProvider);
    } catch (const std::exception& e) {
        showError(errorText(e));
        return;
    }
    if (records.hasError()) {
        showError(records.errorMessage());
        return;
    }
    if (!records.hasValue()) {
        pages_->setCurrentWidget(loading_);
        return;
    }

    // Built without a parent, as setWidget takes it over at the end; until then the previous list
    // stays in place.
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 96); // room for the floating button
    list->setSpacing(12);

    // A warning that failed or is still loading costs just its banner, not the list. The value is
    // asked for after both checks.
    if (!warning.hasError() && warning.hasValue() && warning.value()) {
        list->addWidget(banner(QStringLiteral("previousMonthBanner"), Symbol::Warning, ehrenamtOrange(),
            QColor(0xFFE0B2),
            QStringLiteral("Der Vormonat ist noch nicht abgeschlossen. Bitte prüfen und als fertig markieren."),
            content));
    }
    // A failed or pending count is taken as 0, which hides the banner. A count of 1 reads "1 Monat
    // enthält noch offene Marker", a count of 3 "3 Monate enthalten noch offene Marker".
    const int markerCount = !markers.hasError() && markers.hasValue() ? markers.value() : 0;
    if (markerCount > 0) {
        list->addWidget(banner(QStringLiteral("markerBanner"), Symbol::Flag, ehrenamtOrange(),
            QColor(0xFFF8E1),
            QStringLiteral("%1 %2 noch offene Marker (später ergänzen).")
                .arg(markerCount)
                .arg(markerCount == 1 ? QStringLiteral("Monat enthält") : QStringLiteral("Monate enthalten")),
            content));
    }

    auto* other = new QPushButton(symbolIcon(Symbol::Calendar, ehrenamtGreen()), QStringLiteral("Anderen Monat anlegen"),
                                  content);
    other->setObjectName(QStringLiteral("otherMonth"));
    other->setProperty("variant", QStringLiteral("outlined"));
    connect(other, &QPushButton::clicked, this, &EhrenamtListScreen::pickOtherMonth);
    list->addWidget(other);

    const QList<EhrenamtDocumentData>& rows = records.value();
    if (rows.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("Noch keine Monate erfasst.\nLege den aktuellen Monat an."), content);
        empty->setObjectName(QStringLiteral("emptyText"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setStyleSheet(QStringLiteral("color: %1;").arg(ehrenamtGrey().name()));
        list->addSpacing(32);
        list->addWidget(empty);
    } else {
        for (const EhrenamtDocumentData& r : rows)
            list->addWidget(buildCard(r, content));
    }
    list->addStretch(1);

    scroll_->setWidget(content); // deletes the previous content
    content_ = content;
    pages_->setCurrentWidget(scroll_);
    // The button is a sibling of the pages and lies over them, so it is brought to the front again
    // after the switch.
    fab_->raise();
}

// The count and the amount are worked out from the stored day list on each build. Only days with a
// category are counted, while the flag looks at the marker alone: two days with a category and a
// third with just a marker give "2 Tage erfasst" and the flag.
QWidget* EhrenamtListScreen::buildCard(const EhrenamtDocumentData& record, QWidget* parent)
{
    const QList<EhrenamtDay> days = EhrenamtDay::decodeList(record.daysJson);
    const EhrenamtTotals totals = EhrenamtTotals::fromDays(days);
    const auto counted = std::count_if(days.begin(), days.end(), [](const EhrenamtDay& d) { return d.category.has_value(); });
    const bool marked = std::any_of(days.begin(), days.end(), [](const EhrenamtDay& d) { return d.marker; });

    const qint64 id = record.id;
    // The handler keeps the id and not the record, which refers into the list read by this rebuild
    // and is gone by the time of a click.
    auto* card = new ClickableFrame([this, id] { open(id); }, parent);
    card->setProperty("variant", QStringLiteral("card"));
    card->setObjectName(QStringLiteral("month-%1-%2").arg(record.year).arg(record.month, 2, 10, QLatin1Char('0')));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(16);

    auto* badge = new QLabel(card);
    badge->setObjectName(record.completed ? QStringLiteral("completedBadge") : QStringLiteral("openBadge"));
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    const ThemeData& theme = AppTheme::current();
    // The symbol is coloured against the tinted circle behind it. The radius of 20 is half of the
    // 40 pixels, which makes the badge round.
    const QColor badgeBehind = theme.tint(QColor(record.completed ? 0xC8E6C9 : 0xEEEEEE));
    const QColor badgeColor = theme.ink(record.completed ? ehrenamtGreen() : ehrenamtGrey(), badgeBehind);
    badge->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 20px;").arg(badgeBehind.name()));
    badge->setPixmap(symbolIcon(record.completed ? Symbol::Check : Symbol::Note, badgeColor).pixmap(22, 22));
    row->addWidget(badge);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(germanMonthYear(int(record.month), int(record.year)), card);
    title->setObjectName(QStringLiteral("title"));
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    texts->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("%1 Tage erfasst · %2 €").arg(counted).arg(totals.euroCapped()), card);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);

    if (marked) {
        auto* flag = new QLabel(card);
        flag->setObjectName(QStringLiteral("flag"));
        flag->setPixmap(symbolIcon(Symbol::Flag, ehrenamtOrange()).pixmap(22, 22));
        row->addWidget(flag);
    }
    auto* remove = new QToolButton(card);
    remove->setObjectName(QStringLiteral("delete"));
    remove->setIcon(symbolIcon(Symbol::Delete, ehrenamtRed()));
    remove->setIconSize(QSize(24, 24));
    remove->setAutoRaise(true);
    remove->setToolTip(QStringLiteral("Löschen"));
    remove->setAccessibleName(germanMonthYear(int(record.month), int(record.year)) + QStringLiteral(" löschen"));
    // Captured as a copy, since the question needs the month and year as well as the id long after
    // this build has ended.
    connect(remove, &QToolButton::clicked, this, [this, record] { confirmDelete(record); });
    row->addWidget(remove);
    return card;
}

// Without a navigator around this widget nothing opens. The detail screen is handed the id, not
// the row shown here.
void EhrenamtListScreen::open(qint64 id)
{
    if (auto* nav = Navigator::of(this))
        nav->push(new EhrenamtDetailScreen(container_, id));
}

// The date is read once, so year and month belong together even when the button is pressed as the
// year turns.
void EhrenamtListScreen::openCurrentMonth()
{
    const QDate today = QDate::currentDate();
    try {
        whenDone(
            container_.read(ehrenamtServiceProvider)->getOrCreateForMonth(today.year(), today.month()), this,
            [this](const EhrenamtDocumentData& row) {
                // Invalidated whether or not the screen is still in view, because the month may
                // have just been created. Opening depends on the visibility, so a late answer does
                // not push the month over a screen the user has moved on to.
                invalidateEhrenamtProviders(container_);
                if (isVisible())
                    open(row.id);
            },
            [this](const QString& message) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + message); });
    } catch (const std::exception& e) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
    }
}

void EhrenamtListScreen::pickOtherMonth()
{
    MonthPickerDialog::pick(this, QDate::currentDate())
        .then(uiContext(), whileAlive(this, [this](std::optional<MonthPickerDialog::Choice> choice) {
            if (!choice)
                return;
            const auto fail = [this](const QString& message) {
                SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + message);
            };
            // This runs after pickOtherMonth has returned, so it needs a try of its own; an
            // exception leaving the continuation would end in a future that nobody looks at.
            try {
                auto service = container_.read(ehrenamtServiceProvider);
                const int year = choice->year;
                const int month = choice->month;
                // Existence has to be asked before getOrCreateForMonth, which leaves the month
                // existing in either case. Asked afterwards, a new month could not be told from an
                // old one and the warning would be wrong.
                whenDone(
                    service->existsForMonth(year, month), this,
                    [this, service, year, month, fail](bool existed) {
                        whenDone(
                            service->getOrCreateForMonth(year, month), this,
                            [this, existed, year, month](const EhrenamtDocumentData& row) {
                                invalidateEhrenamtProviders(container_);
                                if (!isVisible())
                                    return;
                                if (existed)
                                    SnackBarUtils::showWarningSnackBar(this,
                                        germanMonthYear(month, year)
                                            + QStringLiteral(" existiert bereits – wird geöffnet."));
                                open(row.id);
                            },
                            fail);
                    },
                    fail);
            } catch (const std::exception& e) {
                fail(errorText(e));
            }
        }));
}

// The question takes the month's name from the record, while the continuation carries on with the
// id alone. It is tied to this screen by whileAlive, as the screen may be closed before the answer
// comes.
void EhrenamtListScreen::confirmDelete(const EhrenamtDocumentData& record)
{
    const QString name = germanMonthYear(int(record.month), int(record.year));
    const qint64 id = record.id;
    askDestructive(this, QStringLiteral("Monat löschen"),
        QStringLiteral("„%1\" wirklich löschen? Dies kann nicht rückgängig gemacht werden.").arg(name),
        QStringLiteral("Löschen"))
        .then(uiContext(), whileAlive(this, [this, id](bool yes) {
            if (!yes)
                return;
            try {
                whenDone(
                    container_.read(ehrenamtServiceProvider)->deleteDocument(id), this,
                    [this] {
                        invalidateEhrenamtProviders(container_);
                        SnackBarUtils::showSuccessSnackBar(this, QStringLiteral("Monat gelöscht"));
                    },
                    [this](const QString& message) {
                        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + message);
                    });
            } catch (const std::exception& e) {
                SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
            }
        }));
}

} // namespace velun
