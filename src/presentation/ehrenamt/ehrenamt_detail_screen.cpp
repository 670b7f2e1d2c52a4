/*
 * Shows one month's record, found by its id, as a scrolling page of cards where the user edits the
 * days, the travel cost date and the signature, marks the month as finished and exports it. load()
 * copies the record and the settings into members, and rebuild() draws the whole page from those
 * members. An edit changes its member first and is then stored by persist(), which writes the
 * complete state and not just the change. Both exports check the days, make sure of a name, store,
 * and then read the record back to build the file from it. Dialogs and database calls answer
 * later, in callbacks tied to this screen.
 */
#include "presentation/ehrenamt/ehrenamt_detail_screen.h"

#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/access/accessible_interfaces.h"
#include "core/utils/local_day.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/button_text.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/floating_action_button.h"
#include "core/access/focus_keys.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/navigator.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/switch_tile.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/providers/settings_provider.h"
#include "core/utils/file_share_utils.h"
#include "data/database/app_database.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/export_service_provider.h"
#include "domain/services/ehrenamt_review_service.h"
#include "domain/services/export/export_service.h"
#include "domain/services/ehrenamt_service.h"
#include "domain/services/export/ehrenamt_filename.h"
#include "presentation/ehrenamt/ehrenamt_format.h"
#include "presentation/ehrenamt/widgets/choice_sheet.h"
#include "presentation/ehrenamt/widgets/clickable_frame.h"
#include "presentation/ehrenamt/widgets/incomplete_days_dialog.h"
#include "presentation/ehrenamt/widgets/name_dialog.h"
#include "presentation/ehrenamt/widgets/quick_entry_sheet.h"
#include "presentation/ehrenamt/widgets/signature_capture_screen.h"
#include "presentation/ehrenamt/widgets/signature_preview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

// Plain text is set because QLabel otherwise guesses the format, and a reason or name typed with
// something like <b> in it would be drawn as markup. Tests and lookups go by the object name;
// without a name none is set.
QLabel* textLabel(const QString& text, QWidget* parent, const QString& name = {})
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLabel* smallLabel(const QString& text, const QColor& color, QWidget* parent, const QString& name = {})
{
    QLabel* label = textLabel(text, parent, name);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    QFont f = label->font();
    // The size follows the label's own font, so a 10 pt font gives 8.5 pt.
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    return label;
}

// The pixmap is drawn once, in the colour passed in. Another colour or symbol needs a new label,
// which a rebuild() makes anyway.
QLabel* iconLabel(Symbol symbol, const QColor& color, QWidget* parent, int size = 24)
{
    auto* label = new QLabel(parent);
    label->setPixmap(symbolIcon(symbol, color).pixmap(size, size));
    return label;
}

// Sets no layout: each builder adds its own, with its own margins.
QFrame* card(QWidget* parent, const QString& name)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setProperty("variant", QStringLiteral("card"));
    return frame;
}

QLabel* boldLabel(const QString& text, QWidget* parent, const QString& name = {})
{
    QLabel* label = textLabel(text, parent, name);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// An absent text becomes empty and a present one passes unchanged. Nothing is trimmed here, which
// is why the name checks call trimmed() themselves.
QString trimmedOr(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

} // namespace

// Sets up only the fixed parts: the bar, a stack of two pages and the floating button. The page
// added first, the progress indicator, is the one a QStackedWidget shows, so it stays up until
// rebuild() switches to the scroll area. The bar actions stay disabled and the button hidden until
// load() has a month to work on.
EhrenamtDetailScreen::EhrenamtDetailScreen(ProviderContainer& container, qint64 id, QWidget* parent)
    : QWidget(parent), container_(container), id_(id)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QString(), this);
    saveAction_ = new QToolButton(bar_);
    saveAction_->setObjectName(QStringLiteral("save"));
    saveAction_->setIcon(symbolIcon(Symbol::Save, AppTheme::current().appBarForeground));
    saveAction_->setIconSize(QSize(24, 24));
    saveAction_->setToolTip(QStringLiteral("Speichern"));
    saveAction_->setAccessibleName(QStringLiteral("Speichern"));
    saveAction_->setAutoRaise(true);
    saveAction_->setEnabled(false);
    connect(saveAction_, &QToolButton::clicked, this, [this] {
        // The message waits until the store has answered. Errors need no handling here, as
        // persist() shows them itself.
        onUiThread(persist()).then(uiContext(),
            whileAlive(this, [this] { SnackBarUtils::showSuccessSnackBar(this, QStringLiteral("Gespeichert")); }));
    });
    bar_->addActionWidget(saveAction_);
    exportAction_ = new QToolButton(bar_);
    exportAction_->setObjectName(QStringLiteral("export"));
    exportAction_->setIcon(symbolIcon(Symbol::Share, AppTheme::current().appBarForeground));
    exportAction_->setIconSize(QSize(24, 24));
    exportAction_->setToolTip(QStringLiteral("Exportieren"));
    exportAction_->setAccessibleName(QStringLiteral("Exportieren"));
    exportAction_->setAutoRaise(true);
    exportAction_->setEnabled(false);
    connect(exportAction_, &QToolButton::clicked, this, &EhrenamtDetailScreen::chooseFormatAndExport);
    bar_->addActionWidget(exportAction_);
    column->addWidget(bar_);

    pages_ = new QStackedWidget(this);
    auto* loading = new QWidget(pages_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new CircularProgressIndicator(loading), 0, Qt::AlignCenter);
    pages_->addWidget(loading);
    scroll_ = new QScrollArea(pages_);
    scroll_->setObjectName(QStringLiteral("content"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    pages_->addWidget(scroll_);
    column->addWidget(pages_, 1);

    fab_ = new FloatingActionButton(symbolIcon(Symbol::Today, Qt::white), QStringLiteral("Heute erfassen"), this);
    fab_->setObjectName(QStringLiteral("today"));
    fab_->hide();
    connect(fab_, &QPushButton::clicked, this, &EhrenamtDetailScreen::recordToday);

    // Loaded from the event loop: a read that is already done would otherwise answer inside the
    // constructor, before the screen is on the navigator, and a gone record could not close it.
    QMetaObject::invokeMethod(this, &EhrenamtDetailScreen::load, Qt::QueuedConnection);
}

// Expects a month from 1 to 12; any number without a case of its own counts as 31 days.
int EhrenamtDetailScreen::daysInMonth(int year, int month)
{
    switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        // Gregorian leap years: 2024 gives 29, 1900 gives 28 because it divides by 100 but not by
        // 400, and 2000 gives 29.
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    default:
        return 31;
    }
}

// The month's own signature comes before the default one from the settings. Only presence decides
// which is chosen: an own signature that is present but empty gives nothing, and does not fall
// back to the default.
std::optional<QString> EhrenamtDetailScreen::effectiveSignature() const
{
    const std::optional<QString>& chosen = ownSignature_ ? ownSignature_ : defaultSignature_;
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return chosen;
}

// Finds the tile by the object name buildDayTile() gives it. Null before the first rebuild() and
// for a day the month does not have. The pointer must not be kept, since the next rebuild()
// deletes the tile.
QWidget* EhrenamtDetailScreen::dayTile(int day) const
{
    return content_ ? content_->findChild<QWidget*>(QStringLiteral("day-%1").arg(day)) : nullptr;
}

void EhrenamtDetailScreen::close()
{
    if (auto* nav = Navigator::of(this))
        nav->popScreen(this);
}

// The two reads are nested, so the members are filled in one go once both the record and the
// settings are there, and no half-filled page is drawn. A record that is gone closes the screen.
// After an error the progress page stays, with the actions still disabled.
void EhrenamtDetailScreen::load()
{
    std::shared_ptr<EhrenamtService> service;
    // Getting the service can throw right here, before there is a future whose error could reach
    // fail.
    try {
        service = container_.read(ehrenamtServiceProvider);
    } catch (const std::exception& e) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
        return;
    }
    const auto fail = [this](const QString& message) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + message);
    };
    whenDone(
        service->getDocumentById(id_), this,
        [this, fail](const std::optional<EhrenamtDocumentData>& record) {
            if (!record) {
                close();
                return;
            }
            // The record is captured as a copy, because the argument of the outer callback may be
            // gone when the settings arrive.
            whenDone(
                container_.future(settingsProvider), this,
                [this, record](const SettingsData& settings) {
                    // The handlers test record_ to see whether a month is loaded, and
                    // buildDaysCard() reads it without a test, so it has to be set before the
                    // rebuild() below.
                    record_ = record;
                    for (const EhrenamtDay& d : EhrenamtDay::decodeList(record->daysJson))
                        days_[d.day] = d; // a later entry of a day replaces an earlier one
                    ownSignature_ = record->signatureImage;
                    // Only the calendar day is kept; persist() turns it back into the start of
                    // that local day.
                    if (record->reisekostenDate)
                        reisekostenDate_ = record->reisekostenDate->date();
                    completed_ = record->completed;
                    firstName_ = trimmedOr(settings.ogPersonFirstName);
                    lastName_ = trimmedOr(settings.ogPersonLastName);
                    groupName_ = trimmedOr(settings.ogName);
                    office_ = trimmedOr(settings.ogPosition);
                    defaultSignature_ = settings.signatureImage;
                    loading_ = false;
                    bar_->setTitle(germanMonthYear(int(record->month), int(record->year)));
                    saveAction_->setEnabled(true);
                    exportAction_->setEnabled(true);
                    fab_->show();
                    rebuild();
                },
                fail);
        },
        fail);
}

// Replaces the whole page with a new one drawn from the members, so it is called after each change
// that should be seen. Every widget of the old page is deleted, so pointers into it end here;
// completedSwitch_ is set anew by buildHeaderCard(). Do not call it directly from a signal of a
// widget on the page, which would be deleted while still emitting.
void EhrenamtDetailScreen::rebuild()
{
    // The control the keyboard is on stays it in the new build, also while the window waits for
    // the keyboard (a file dialog just closed, and on a busy desktop the window manager hands the
    // keyboard back later): then the window's own focus is the control it gives it to. Not while
    // another window of the program has the keyboard.
    QString heldKey;
    if (QWidget* focus = QApplication::focusWidget(); content_ && (!focus || focus->window() == window()))
        heldKey = focusKeyAt(window()->focusWidget(), content_);
    // Has no parent until setWidget() hands it to the scroll area, which then owns it.
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 96); // room for the floating button
    list->setSpacing(12);
    list->addWidget(buildHeaderCard(content));
    list->addWidget(buildTotalsCard(content));
    list->addWidget(buildDaysCard(content));
    list->addWidget(buildSignatureCard(content));
    auto* pdfButton = new QPushButton(symbolIcon(Symbol::Pdf, Qt::white), buttonText(QStringLiteral("PDF erzeugen & teilen")), content);
    pdfButton->setObjectName(QStringLiteral("pdfButton"));
    setFocusKey(pdfButton, pdfButton->objectName());
    connect(pdfButton, &QPushButton::clicked, this, &EhrenamtDetailScreen::chooseFormatAndExport);
    list->addWidget(pdfButton);
    list->addStretch(1);
    // Taken while the old page is still in place; the first build has no position to keep and
    // starts at the top.
    const int scrolled = content_ ? scroll_->verticalScrollBar()->value() : 0;
    // Deletes the previous content, so the focus key and the scroll position have to be read above
    // this line.
    scroll_->setWidget(content);
    content_ = content;
    pages_->setCurrentWidget(scroll_);
    // The scroll bar limits the value to its range, so a position beyond the end of a shorter page
    // does no harm.
    scroll_->verticalScrollBar()->setValue(scrolled);
    // The button is a sibling of the stack and not part of the page, so it must lie on top to stay
    // visible and clickable.
    fab_->raise();
    // Comes last, as the control with this key has to exist in the page now shown.
    if (!heldKey.isEmpty())
        focusKey(content, heldKey);
}

QWidget* EhrenamtDetailScreen::buildHeaderCard(QWidget* parent)
{
    QFrame* frame = card(parent, QStringLiteral("headerCard"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 8);
    column->setSpacing(8);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(iconLabel(Symbol::Person, ehrenamtGreen(), frame), 0, Qt::AlignTop);
    auto* nameColumn = new QVBoxLayout;
    QStringList parts;
    // Last name first, with blank parts left out: "Muster" and "Eva" give "Muster, Eva", and "Eva"
    // alone gives "Eva" without a comma.
    for (const QString& part : {lastName_, firstName_}) {
        if (!part.trimmed().isEmpty())
            parts << part;
    }
    if (parts.isEmpty()) {
        nameColumn->addWidget(boldLabel(QStringLiteral("Kein Name hinterlegt"), frame, QStringLiteral("name")));
        nameColumn->addWidget(smallLabel(QStringLiteral("Vor-/Nachname in den Einstellungen oder beim PDF-Erzeugen ergänzen."),
            ehrenamtOrange(), frame, QStringLiteral("nameHint")));
    } else {
        nameColumn->addWidget(boldLabel(parts.join(QStringLiteral(", ")), frame, QStringLiteral("name")));
    }
    if (!groupName_.isEmpty())
        nameColumn->addWidget(smallLabel(QStringLiteral("Ortsgruppe: ") + groupName_, ehrenamtGrey(), frame,
            QStringLiteral("group")));
    nameRow->addLayout(nameColumn, 1);
    column->addLayout(nameRow);

    auto* officeRow = new QHBoxLayout;
    officeRow->addWidget(iconLabel(Symbol::Badge, ehrenamtGrey(), frame), 0, Qt::AlignTop);
    auto* officeColumn = new QVBoxLayout;
    officeColumn->addWidget(textLabel(QStringLiteral("Art des Ehrenamts"), frame));
    if (office_.isEmpty()) {
        QLabel* hint = smallLabel(QStringLiteral("„Amt\" in den Einstellungen → Persönliche Daten hinterlegen"),
            ehrenamtOrange(), frame, QStringLiteral("office"));
        // Read as words, not as an arrow.
        hint->setAccessibleName(QStringLiteral("„Amt\" in den Einstellungen unter Persönliche Daten hinterlegen"));
        officeColumn->addWidget(hint);
    } else {
        officeColumn->addWidget(smallLabel(office_, ehrenamtGrey(), frame, QStringLiteral("office")));
    }
    officeRow->addLayout(officeColumn, 1);
    column->addLayout(officeRow);

    auto* dateRow = new ClickableFrame([this] { pickReisekostenDate(); }, frame);
    dateRow->setObjectName(QStringLiteral("reisekostenRow"));
    // Each build's rows stand for the last build's, so the keyboard stays on the row it was on.
    setFocusKey(dateRow, dateRow->objectName());
    auto* dateLayout = new QHBoxLayout(dateRow);
    dateLayout->setContentsMargins(0, 4, 0, 4);
    dateLayout->addWidget(iconLabel(Symbol::Calendar, ehrenamtGrey(), dateRow), 0, Qt::AlignTop);
    auto* dateColumn = new QVBoxLayout;
    dateColumn->addWidget(textLabel(QStringLiteral("Reisekosten beantragt – Datum"), dateRow));
    // The text for a missing date matches generatePdf(), which then sets today's date itself.
    dateColumn->addWidget(smallLabel(reisekostenDate_ ? reisekostenDate_->toString(QStringLiteral("dd.MM.yyyy"))
                                                      : QStringLiteral("Beim PDF-Erzeugen auf heute gesetzt"),
        ehrenamtGrey(), dateRow, QStringLiteral("reisekostenDate")));
    dateLayout->addLayout(dateColumn, 1);
    dateLayout->addWidget(iconLabel(Symbol::Edit, ehrenamtGrey(), dateRow, 20));
    column->addWidget(dateRow);

    // Kept in a member because setCompleted() has to turn the switch back when it refuses.
    completedSwitch_ = new SwitchTile(QStringLiteral("Als fertig markiert"),
        QStringLiteral("Verhindert die Vormonats-Warnung im Dashboard"), frame);
    completedSwitch_->setObjectName(QStringLiteral("completed"));
    setFocusKey(completedSwitch_, completedSwitch_->objectName());
    completedSwitch_->setAccentColor(ehrenamtGreen());
    // Set before the connection below, so that drawing a finished month cannot run setCompleted(),
    // which would check the days and store the month again.
    completedSwitch_->setChecked(completed_);
    connect(completedSwitch_, &SwitchTile::toggled, this, &EhrenamtDetailScreen::setCompleted);
    column->addWidget(completedSwitch_);
    return frame;
}

// Counts the days held in memory and not the stored record, so an edit shows in the totals before
// it is saved. The payout column takes the capped figure and can therefore be lower than the sum
// of the two columns beside it.
QWidget* EhrenamtDetailScreen::buildTotalsCard(QWidget* parent)
{
    const EhrenamtTotals totals = EhrenamtTotals::fromDays(heldDays());
    QFrame* frame = card(parent, QStringLiteral("totalsCard"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    auto* row = new QHBoxLayout;
    // Adds one column with caption, value and, unless below is empty, a line under the value. The
    // payout flag only changes the look of the value. It captures by reference, so it must not be
    // kept beyond this function.
    const auto addColumn = [&](const QString& name, const QString& label, const QString& value, const QString& below,
                               bool payout) {
        auto* box = new QVBoxLayout;
        auto* caption = smallLabel(label, ehrenamtGrey(), frame);
        caption->setAlignment(Qt::AlignCenter);
        box->addWidget(caption);
        QLabel* main = boldLabel(value, frame, name);
        main->setAlignment(Qt::AlignCenter);
        if (payout)
            main->setStyleSheet(QStringLiteral("color: %1; ").arg(ehrenamtGreen().name()) + AppTheme::fontSizeCss(20));
        box->addWidget(main);
        // The caption speaks for its column: reading a screen's loose texts, a screen reader
        // passes over those of fewer than three words, which would leave the captions alone.
        QString spoken = label + QStringLiteral(": ") + value;
        markDecorative(main);
        if (!below.isEmpty()) {
            QLabel* days = smallLabel(below, ehrenamtGrey(), frame, name + QStringLiteral("Days"));
            days->setAlignment(Qt::AlignCenter);
            box->addWidget(days);
            spoken += QStringLiteral(", ") + below;
            markDecorative(days);
        }
        // With three days of up to four hours the caption is heard as "Bis 4 Std: 15 €, 3 Tg".
        caption->setAccessibleName(spoken);
        row->addLayout(box, 1);
    };
    // Three days here show as 15 € and 3 Tg, and two in the next column as 20 € and 2 Tg. The
    // rates 5 and 10 are written out here and again in the texts of buildDayTile(), so they have
    // to change together.
    addColumn(QStringLiteral("bisVier"), QStringLiteral("Bis 4 Std"), QStringLiteral("%1 €").arg(totals.upToFourDays * 5),
        QStringLiteral("%1 Tg").arg(totals.upToFourDays), false);
    addColumn(QStringLiteral("ueberVier"), QStringLiteral("Über 4 Std"),
        QStringLiteral("%1 €").arg(totals.overFourDays * 10), QStringLiteral("%1 Tg").arg(totals.overFourDays), false);
    addColumn(QStringLiteral("payout"), QStringLiteral("Auszahlung"), QStringLiteral("%1 €").arg(totals.euroCapped()),
        QString(), true);
    column->addLayout(row);
    // Compares the uncapped sum, as the capped one could not exceed the limit. A month that comes
    // to exactly the maximum shows no note.
    if (totals.euro > EhrenamtTotals::monthlyMaximum) {
        column->addWidget(smallLabel(QStringLiteral("Höchstbetrag %1 €/Monat erreicht (berechnet: %2 €).")
                                         .arg(EhrenamtTotals::monthlyMaximum)
                                         .arg(totals.euro),
            ehrenamtOrange(), frame, QStringLiteral("maximum")));
    }
    return frame;
}

// Makes a tile for every day of the month, also for those without an entry, because tapping an
// empty tile is how an entry is added. Needs record_ for the month's length, so it must not run
// before load() has set it.
QWidget* EhrenamtDetailScreen::buildDaysCard(QWidget* parent)
{
    QFrame* frame = card(parent, QStringLiteral("daysCard"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(8, 12, 8, 8);
    column->setSpacing(0);
    QLabel* heading = boldLabel(QStringLiteral("Tage"), frame);
    heading->setContentsMargins(8, 0, 0, 8);
    column->addWidget(heading);
    const int length = daysInMonth(int(record_->year), int(record_->month));
    for (int d = 1; d <= length; ++d)
        column->addWidget(buildDayTile(d, frame));
    return frame;
}

// Category, reason and marker are looked at separately, since a day may have one without the
// others. A day without an entry in days_ gets a dash and a plus.
QWidget* EhrenamtDetailScreen::buildDayTile(int day, QWidget* parent)
{
    const auto it = days_.find(day);
    // Points into days_ and is used only while the tile is built. The click handler keeps the day
    // number instead, because editDay() may replace or erase the entry.
    const EhrenamtDay* held = it == days_.end() ? nullptr : &it->second;
    const bool hasCategory = held && held->category;

    auto* tile = new ClickableFrame([this, day] { editDay(day); }, parent);
    tile->setObjectName(QStringLiteral("day-%1").arg(day));
    setFocusKey(tile, tile->objectName());
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(12);

    auto* circle = new QLabel(QString::number(day), tile);
    // The corner radius of 14 px below is half of this size, which turns the square into a circle;
    // change both together.
    circle->setFixedSize(28, 28);
    circle->setAlignment(Qt::AlignCenter);
    const QColor circleBehind = AppTheme::current().tint(QColor(hasCategory ? 0xE8F5E9 : 0xEEEEEE));
    circle->setStyleSheet((QStringLiteral("background-color: %1; color: %2; border-radius: 14px; ") + AppTheme::fontSizeCss(12))
                              .arg(circleBehind.name(),
                                  AppTheme::current().ink(hasCategory ? ehrenamtGreen() : ehrenamtGrey(), circleBehind).name()));
    row->addWidget(circle);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    const bool hasReason = held && !held->reason.trimmed().isEmpty();
    QLabel* title = textLabel(hasReason ? held->reason : QStringLiteral("—"), tile, QStringLiteral("title"));
    if (hasReason) {
        // One line, cut off with an ellipsis.
        title->setText(title->fontMetrics().elidedText(QString(held->reason).replace(QLatin1Char('\n'), QLatin1Char(' ')),
            Qt::ElideRight, 520));
        title->setToolTip(held->reason);
    } else {
        title->setStyleSheet(QStringLiteral("color: %1;").arg(ehrenamtGrey().name()));
    }
    texts->addWidget(title);
    // Any category other than bisVier is written as over four hours. The same choice is made for
    // the amount and for the spoken text below, so a new category has to be added in all three
    // places.
    if (hasCategory) {
        texts->addWidget(smallLabel(*held->category == EhrenamtCategory::bisVier ? QStringLiteral("Bis 4 Std · 5 €")
                                                                                 : QStringLiteral("Über 4 Std · 10 €"),
            ehrenamtGrey(), tile, QStringLiteral("subtitle")));
    }
    row->addLayout(texts, 1);

    if (held && held->marker) {
        QLabel* flag = iconLabel(Symbol::Flag, ehrenamtOrange(), tile, 20);
        flag->setObjectName(QStringLiteral("flag"));
        row->addWidget(flag);
    }
    if (hasCategory) {
        QLabel* amount = boldLabel(*held->category == EhrenamtCategory::bisVier ? QStringLiteral("5 €")
                                                                                : QStringLiteral("10 €"),
            tile, QStringLiteral("amount"));
        amount->setStyleSheet(QStringLiteral("color: %1;").arg(ehrenamtGreen().name()));
        row->addWidget(amount);
    } else {
        // Depends on the category alone: a day with a reason but no category shows the plus as
        // well.
        QLabel* plus = iconLabel(Symbol::Add, ehrenamtGrey(), tile, 20);
        plus->setObjectName(QStringLiteral("plus"));
        row->addWidget(plus);
    }
    // Heard as the row reads, with the reason whole, the dash of a day without one in words, the
    // flag too, and the amount once (the subtitle has it).
    QStringList spoken { QString::number(day),
        hasReason ? QString(held->reason).replace(QLatin1Char('\n'), QLatin1Char(' ')) : QStringLiteral("kein Eintrag") };
    if (hasCategory)
        spoken << (*held->category == EhrenamtCategory::bisVier ? QStringLiteral("Bis 4 Std · 5 €")
                                                                 : QStringLiteral("Über 4 Std · 10 €"));
    if (held && held->marker)
        spoken << QStringLiteral("später ergänzen");
    // Day 5 with the reason "Sitzung", up to four hours and the marker is heard as "5, Sitzung,
    // Bis 4 Std · 5 €, später ergänzen".
    tile->setAccessibleName(spoken.join(QStringLiteral(", ")));
    return tile;
}

// The "Standard" label needs the month to have no signature of its own, and the "Standard" button
// needs it to have one, so the two are never shown together.
QWidget* EhrenamtDetailScreen::buildSignatureCard(QWidget* parent)
{
    QFrame* frame = card(parent, QStringLiteral("signatureCard"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 16, 16, 16);
    auto* heading = new QHBoxLayout;
    heading->addWidget(iconLabel(Symbol::Pen, ehrenamtGreen(), frame));
    heading->addWidget(boldLabel(QStringLiteral("Unterschrift"), frame), 1);
    if (!ownSignature_ && defaultSignature_)
        heading->addWidget(smallLabel(QStringLiteral("Standard"), ehrenamtGrey(), frame, QStringLiteral("standardLabel")));
    column->addLayout(heading);

    // Gets the same value that both exports pass on, so the preview shows the signature that goes
    // into the file.
    auto* preview = new SignaturePreview(effectiveSignature(), 60, frame);
    preview->setObjectName(QStringLiteral("signaturePreview"));
    column->addWidget(preview);

    auto* buttons = new QHBoxLayout;
    auto* change = new QPushButton(symbolIcon(Symbol::Edit, ehrenamtGreen()), QStringLiteral("Ändern"), frame);
    change->setObjectName(QStringLiteral("changeSignature"));
    // Also where the keyboard goes from "Standard", which is gone once the standard is used.
    setFocusKey(change, QStringLiteral("signature"));
    change->setAccessibleName(QStringLiteral("Unterschrift ändern"));
    change->setProperty("variant", QStringLiteral("outlined"));
    connect(change, &QPushButton::clicked, this, &EhrenamtDetailScreen::changeSignature);
    buttons->addWidget(change);
    if (ownSignature_) {
        auto* standard = new QPushButton(symbolIcon(Symbol::Restore, ehrenamtGreen()), QStringLiteral("Standard"), frame);
        standard->setObjectName(QStringLiteral("useDefaultSignature"));
        setFocusKey(standard, QStringLiteral("signature"));
        standard->setProperty("variant", QStringLiteral("outlined"));
        connect(standard, &QPushButton::clicked, this, &EhrenamtDetailScreen::useDefaultSignature);
        buttons->addWidget(standard);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    return frame;
}

// Gives every entry in day order, also those without content, which persist() leaves out.
QList<EhrenamtDay> EhrenamtDetailScreen::heldDays() const
{
    QList<EhrenamtDay> out;
    for (const auto& [number, day] : days_)
        out.append(day);
    return out;
}

// Takes the state of the members at the time of the call, so a later edit needs a call of its own.
// Failures are shown here and also end the returned future with an exception; callers that ignore
// the future, such as editDay(), still get the error on screen.
QFuture<void> EhrenamtDetailScreen::persist()
{
    QList<EhrenamtDay> days;
    for (const auto& [number, day] : days_) { // the map keeps them by day number
        if (day.hasContent())
            days.append(day);
    }
    EhrenamtService::Update update;
    if (reisekostenDate_)
        update.reisekostenDate = startOfLocalDay(*reisekostenDate_);
    update.completed = completed_;
    update.signatureImage = ownSignature_;
    // The opposite of having an own signature, so that dropping it in useDefaultSignature() is
    // passed on as an explicit removal.
    update.clearSignature = !ownSignature_;

    // Shared because a QPromise cannot be copied, while both callbacks need it and it has to
    // outlive this function. One of the two callbacks finishes it.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    const auto fail = [this, promise](const QString& message) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + message);
        promise->setException(std::make_exception_ptr(AppException(message)));
        promise->finish();
    };
    // Getting the service or starting the update can throw before there is a future to report the
    // error. The catch below then finishes the promise too, so no caller waits forever.
    try {
        whenDone(
            container_.read(ehrenamtServiceProvider)->updateDocument(id_, days, update), this,
            [this, promise] {
                // Done before the future finishes, so that a caller waiting for the store goes on
                // only after the providers were invalidated.
                invalidateEhrenamtProviders(container_);
                promise->finish();
            },
            fail);
    } catch (const std::exception& e) {
        fail(errorText(e));
    }
    return result;
}

// Hands the entry sheet a copy of the day's entry, or nothing for an empty day, so days_ stays
// untouched until the user confirms. No answer means cancelled and changes nothing.
void EhrenamtDetailScreen::editDay(int day)
{
    if (!record_)
        return;
    const auto it = days_.find(day);
    const std::optional<EhrenamtDay> current = it == days_.end() ? std::nullopt : std::optional(it->second);
    showEhrenamtQuickEntry(this, day, current, int(record_->month), int(record_->year))
        .then(uiContext(), whileAlive(this, [this, day](const std::optional<EhrenamtDay>& entered) {
            if (!entered)
                return;
            // An entry emptied in the sheet removes the day, in line with persist(), which does
            // not store days without content.
            if (entered->hasContent())
                days_[day] = *entered;
            else
                days_.erase(day);
            // The page shows the change at once, without waiting for the store. If storing fails,
            // the edit stays in memory and the save action can try again.
            rebuild();
            persist();
        }));
}

// Works only while today lies in the month shown: a record for March opened on 2 April gives the
// warning and does not switch to another month.
void EhrenamtDetailScreen::recordToday()
{
    if (!record_)
        return;
    const QDate today = QDate::currentDate();
    if (record_->year == today.year() && record_->month == today.month()) {
        editDay(today.day());
        return;
    }
    SnackBarUtils::showWarningSnackBar(
        this, QStringLiteral("Heute liegt nicht in diesem Monat. „Heute erfassen\" über das Dashboard nutzen."));
}

void EhrenamtDetailScreen::pickReisekostenDate()
{
    if (!record_)
        return;
    const int year = int(record_->year);
    // The range runs from the start of the year before to the first day two years later: a record
    // of 2024 allows 1 January 2023 to 1 January 2026.
    const QDate first(year - 1, 1, 1);
    const QDate last(year + 2, 1, 1);
    // Far from the record's year today lies outside the range: the picker starts at its edge.
    const QDate initial = qBound(first, reisekostenDate_.value_or(QDate::currentDate()), last);
    DatePickerDialog::pick(this, initial, first, last)
        .then(uiContext(), whileAlive(this, [this](const std::optional<QDate>& chosen) {
            // Cancelling leaves the date as it was, even if the picker had to open on a day at the
            // edge of the range.
            if (!chosen)
                return;
            reisekostenDate_ = *chosen;
            rebuild();
            persist();
        }));
}

// Turning the mark on needs every entered day to be complete; turning it off is not checked.
void EhrenamtDetailScreen::setCompleted(bool on)
{
    if (on && !validateComplete()) {
        // The switch has already moved when this runs and has to go back. Without the blocker its
        // signal could call this slot again with false and store the month although nothing
        // changed.
        QSignalBlocker block(completedSwitch_);
        completedSwitch_->setChecked(false);
        return;
    }
    // No rebuild() here: the switch already shows its new state, and a rebuild would delete it in
    // the middle of its own signal.
    completed_ = on;
    persist();
}

// The captured signature becomes the month's own and from then on hides the default; the settings
// are not touched. Cancelling keeps what was there.
void EhrenamtDetailScreen::changeSignature()
{
    showSignatureCaptureSheet(this).then(uiContext(), whileAlive(this, [this](const std::optional<QString>& signature) {
        if (!signature)
            return;
        ownSignature_ = *signature;
        rebuild();
        persist();
    }));
}

void EhrenamtDetailScreen::useDefaultSignature()
{
    // The month's own signature is gone for good once dropped: asked first, as other replacing is.
    ConfirmDialog::ask(this, QStringLiteral("Eigene Unterschrift entfernen?"),
        QStringLiteral("Die Unterschrift dieses Monats wird entfernt; es gilt wieder die Standard-Unterschrift."),
        QStringLiteral("Abbrechen"), QStringLiteral("Entfernen"))
        .then(uiContext(), whileAlive(this, [this](bool yes) {
            // Checked again because the answer comes later, and by then there may be no own
            // signature left to drop.
            if (!yes || !ownSignature_)
                return;
            ownSignature_.reset();
            rebuild();
            persist();
            tellMessage(this, QStringLiteral("Eigene Unterschrift entfernt, es gilt die Standard-Unterschrift"));
        }));
}

// True when no day with content is incomplete; days without content are passed over, so a month
// without entries passes. Otherwise it opens the list of open days and returns false without
// waiting for it. The caller just stops, and the user starts the action again after filling the
// gaps.
bool EhrenamtDetailScreen::validateComplete()
{
    QList<EhrenamtDay> open;
    for (const auto& [number, day] : days_) {
        if (day.hasContent() && !day.isComplete())
            open.append(day);
    }
    if (open.isEmpty())
        return true;
    auto* dialog = new IncompleteDaysDialog(open, this);
    // open() returns at once, so the dialog lives on the heap and deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return false;
}

namespace {
// Ids the choice sheet hands back as plain numbers; they must differ from each other.
enum ExportChoice { FilledPdf = 1, EditablePdf = 2, ReviewFile = 3 };
} // namespace

void EhrenamtDetailScreen::chooseFormatAndExport()
{
    if (!record_)
        return;
    const QList<ChoiceSheet::Choice> choices {
        {FilledPdf, Symbol::Pdf, QStringLiteral("Fertig ausgefülltes PDF"), QStringLiteral("Mit allen Daten, nicht bearbeitbar")},
        {EditablePdf, Symbol::Document, QStringLiteral("Ausfüllbares PDF (Vorlage)"),
            QStringLiteral("Mit Formularfeldern zum Bearbeiten in einer PDF-App")},
        {ReviewFile, Symbol::Share, QStringLiteral("Zur Prüfung senden (App-Datei)"),
            QStringLiteral("An OG-Vorsitzenden – importierbar zum Prüfen & Gegenzeichnen")},
    };
    ChoiceSheet::choose(this, QStringLiteral("Format wählen"), choices)
        .then(uiContext(), whileAlive(this, [this](std::optional<int> choice) {
            // An empty optional equals none of the ids, so closing the sheet without a choice does
            // nothing.
            if (choice == ReviewFile)
                sendForReview();
            else if (choice == FilledPdf || choice == EditablePdf)
                generatePdf(choice == EditablePdf);
        }));
}

// Runs onPass only once there is a name: at once if either name is more than blanks, otherwise
// after the user has entered one and it was stored. Cancelling, leaving both fields empty or a
// failed store ends the export without calling it.
void EhrenamtDetailScreen::ensureName(std::function<void()> onPass)
{
    if (!firstName_.trimmed().isEmpty() || !lastName_.trimmed().isEmpty()) {
        onPass();
        return;
    }
    NameDialog::ask(this).then(
        uiContext(), whileAlive(this, [this, onPass](const std::optional<NameDialog::Names>& names) {
            if (!names || (names->first.isEmpty() && names->last.isEmpty()))
                return;
            SettingsCompanion values;
            values.ogPersonFirstName = names->first;
            values.ogPersonLastName = names->last;
            QStringList parts;
            for (const QString& p : { names->first, names->last }) {
                if (!p.isEmpty())
                    parts << p;
            }
            // Here the first name leads, without a comma: "Eva" and "Muster" are stored as "Eva
            // Muster", and a single name stands alone without a blank.
            values.ogPersonName = parts.join(QLatin1Char(' '));
            // A copy for the callback below, since the argument names may be gone when the
            // database answers.
            const NameDialog::Names held = *names;
            try {
                whenDone(
                    container_.read(databaseProvider)->updateSettings(values), this,
                    [this, held, onPass] {
                        // The refresh is for later readers of the settings. The members take the
                        // names entered directly, so onPass can use them without waiting for a new
                        // read.
                        container_.refresh(settingsProvider);
                        firstName_ = held.first;
                        lastName_ = held.last;
                        rebuild();
                        onPass();
                    },
                    [this](const QString& message) {
                        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + message);
                    });
            } catch (const std::exception& e) {
                SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + errorText(e));
            }
        }));
}

// Each step starts only after the one before has succeeded: days checked, name present, month
// stored, record read back, file built and handed over.
void EhrenamtDetailScreen::sendForReview()
{
    if (!record_ || !validateComplete())
        return;
    ensureName([this] {
        // Stored first because the file is built from the record read back below; without this it
        // could lack edits whose store had failed or was still under way.
        onUiThread(persist()).then(uiContext(), whileAlive(this, [this] {
            const auto fail = [this](const QString& message) {
                SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Export-Fehler: ") + message);
            };
            try {
                whenDone(
                    container_.read(ehrenamtServiceProvider)->getDocumentById(id_), this,
                    [this, fail](const std::optional<EhrenamtDocumentData>& record) {
                        if (!record)
                            return;
                        // Needed although there is an outer try: that one covers only the start of
                        // the read and has usually been left when this callback runs.
                        try {
                            // ensureName() may just have refreshed this provider, so it can be
                            // without a value. Then the office read in load() is used.
                            const AsyncValue<SettingsData> settings = container_.read(settingsProvider);
                            const QString office = settings.hasValue() ? settings.value().ogPosition.value_or(QString())
                                                                       : office_;
                            const QByteArray bytes = container_.read(ehrenamtReviewServiceProvider)
                                                         ->buildReviewJsonBytes(*record, office, groupName_, firstName_,
                                                             lastName_, groupName_, effectiveSignature());
                            const QString name = buildEhrenamtReviewFilename(
                                firstName_, lastName_, int(record->month), int(record->year));
                            whenDone(
                                FileShareUtils::saveOrShare(this, bytes, name), this,
                                [this](bool saved) {
                                    // Nothing shows it; a screen reader user is told.
                                    if (saved)
                                        tellMessage(this, QStringLiteral("Datei gespeichert"));
                                },
                                fail);
                        } catch (const std::exception& e) {
                            fail(errorText(e));
                        }
                    },
                    fail);
            } catch (const std::exception& e) {
                fail(errorText(e));
            }
        }));
    });
}

// Makes the PDF, with form fields if editable is set, and on the way marks the month as finished.
// It goes through the same checks as sendForReview().
void EhrenamtDetailScreen::generatePdf(bool editable)
{
    if (!record_ || !validateComplete())
        return;
    ensureName([this, editable] {
        // Set only after the name is there, so cancelling the name dialog changes neither the date
        // nor the finished mark.
        if (!reisekostenDate_)
            reisekostenDate_ = QDate::currentDate();
        // Set directly and not through setCompleted(), as the days were already checked above and
        // persist() follows below.
        completed_ = true;
        rebuild();
        // The month is stored as finished with its date whatever happens to the file.
        onUiThread(persist()).then(uiContext(), whileAlive(this, [this, editable] {
            const auto fail = [this](const QString& message) {
                SnackBarUtils::showErrorSnackBar(this, QStringLiteral("PDF-Fehler: ") + message);
            };
            try {
                whenDone(
                    container_.read(ehrenamtServiceProvider)->getDocumentById(id_), this,
                    [this, editable, fail](const std::optional<EhrenamtDocumentData>& record) {
                        if (!record)
                            return;
                        try {
                            const AsyncValue<SettingsData> settings = container_.read(settingsProvider);
                            const QString office = settings.hasValue() ? settings.value().ogPosition.value_or(QString())
                                                                       : office_;
                            // The date was stored a moment ago; today stands in if the record
                            // comes back without one.
                            const std::optional<QDate> date = record->reisekostenDate
                                ? std::optional<QDate>(record->reisekostenDate->date())
                                : std::optional<QDate>(QDate::currentDate());
                            // The callback that gets the finished bytes keeps this service too,
                            // since it then calls savePdfFile() on it.
                            auto service = container_.read(exportServiceProvider);
                            const QString name
                                = buildEhrenamtFilename(firstName_, lastName_, int(record->month), int(record->year));
                            // Two steps, each with its own wait: first the bytes are made, then
                            // they are saved. A failure in either shows the same kind of error
                            // message.
                            whenDone(
                                service->exportEhrenamtPdf(office, *record, firstName_, lastName_, groupName_, date,
                                    effectiveSignature(), std::nullopt, std::nullopt, editable),
                                this,
                                [this, service, name, fail](const QByteArray& bytes) {
                                    whenDone(
                                        service->savePdfFile(this, bytes, name), this,
                                        [this](bool saved) {
                                            if (saved)
                                                tellMessage(this, QStringLiteral("PDF gespeichert"));
                                        },
                                        fail);
                                },
                                fail);
                        } catch (const std::exception& e) {
                            fail(errorText(e));
                        }
                    },
                    fail);
            } catch (const std::exception& e) {
                fail(errorText(e));
            }
        }));
    });
}

} // namespace velun
