/*
 * Builds the data management page for the active mode: a status card, the import cards, the
 * volunteer allowance cards outside "lf", and a card that deletes the mode's data. A change of
 * mode rebuilds the whole body, while a change of the import records or the member count replaces
 * the status rows alone. Import cards push a screen and refresh the affected providers once it
 * returns, which leads back to the status rows through the listeners. Deleting runs from a
 * confirmation through the service to a refresh and a message, with the mode fixed when the
 * question is asked.
 */
#include "presentation/dashboard/data_management_screen.h"

#include "core/theme/app_theme.h"

#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/navigator.h"
#include "core/widgets/pressable_frame.h"
#include "core/widgets/retire_widgets.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/snack_bar_utils.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/home_count_providers.h"
#include "domain/providers/import_refresh.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/data_management_service.h"
#include "presentation/dashboard/widgets/dashboard_icons.h"
#include "presentation/ehrenamt/ehrenamt_list_screen.h"
#include "presentation/ehrenamt/ehrenamt_received_screen.h"
#include "presentation/import/import_screen.h"
#include "presentation/import/lf_import_screen.h"
#include "presentation/import/xlsx_import_screen.h"
#include "presentation/phone_list/delegation_import_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

namespace velun {

namespace {

// Accents of the modes: lfColor goes with "lf", ogColor with any other mode string.
const QColor ogColor(0x01, 0x81, 0x33);
const QColor lfColor(0x00, 0x79, 0x6B);

// Multiplies the inherited point size, so the label follows the application font: 10 pt becomes
// 11.5 pt at the default scale, and a scale of 1.0 changes the weight alone. Plain text keeps
// markup characters in a title literal.
QLabel* boldLabel(const QString& text, QWidget* parent, qreal scale = 1.15)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * scale);
    l->setFont(f);
    return l;
}

// A card that works as one button, wherever it is pressed.
class TapCard : public PressableFrame {
public:
    // Looked up at the moment of the press, so it can be set after construction; while it is empty
    // a press does nothing.
    std::function<void()> onTap;
    explicit TapCard(QWidget* parent)
        : PressableFrame(parent)
    {
        setProperty("variant", QStringLiteral("card"));
        connect(this, &PressableFrame::pressed, this, [this] {
            if (onTap)
                onTap();
        });
    }
};

} // namespace

DataManagementScreen::DataManagementScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Datenverwaltung"), this);
    column->addWidget(bar_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll, 1);
    body_ = new QWidget(scroll);
    scroll->setWidget(body_);
    // Installs itself on body_. rebuild() fetches it through body_->layout() and casts it to
    // QVBoxLayout, so it has to exist before the first rebuild and keep this type.
    new QVBoxLayout(body_);

    // The cards depend on the mode, so this one rebuilds everything. The two listeners below touch
    // the status rows alone and leave the cards in place.
    container_.listen(activeViewProvider, this, [this] { rebuild(); });
    container_.listen(latestImportRecordsProvider, this, [this] { updateStatus(); });
    container_.listen(memberCountProvider, this, [this] { updateStatus(); });
    rebuild();
}

QStringList DataManagementScreen::cardTitles() const
{
    QStringList out;
    for (const auto& [title, open] : cards_)
        out << title;
    return out;
}

// Runs the same callback as a press on the card. The title must match exactly and belong to the
// current mode; an unknown one does nothing.
void DataManagementScreen::openCard(const QString& title)
{
    for (const auto& [t, open] : cards_) {
        if (t == title) {
            open();
            return;
        }
    }
}

// Registers the card under its title in cards_ and cardWidgets_. Titles must differ within one
// build: a second card of the same title would replace the first in cardWidgets_, and openCard
// would still run the first.
void DataManagementScreen::addCard(QVBoxLayout* column, const QColor& color, int icon, const QString& title,
    const QString& subtitle, std::function<void()> open)
{
    auto* card = new TapCard(body_);
    // This has to be a copy, made before open is moved into cards_ at the end; the other way round
    // the card would be left with a moved-from callback.
    card->onTap = open;
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 16, 12);
    auto* box = new QLabel(card);
    box->setFixedSize(44, 44);
    const ThemeData& theme = AppTheme::current();
    QColor tint = color;
    tint.setAlphaF(0.12);
    // HexArgb writes the alpha into the style sheet. The plain name() drops it and would paint the
    // box in the full colour.
    box->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(tint.name(QColor::HexArgb)));
    // The box is translucent, so the icon colour is worked out against the tint blended over the
    // card, which is the background the eye sees.
    box->setPixmap(dashboardIcon(DashboardIcon(icon), theme.ink(color, AppTheme::blend(theme.card, tint))).pixmap(26, 26));
    box->setAlignment(Qt::AlignCenter);
    row->addWidget(box);
    auto* texts = new QVBoxLayout;
    texts->addWidget(boldLabel(title, card, 1.0));
    auto* sub = new QLabel(subtitle, card);
    sub->setTextFormat(Qt::PlainText);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(theme.mutedText.name()));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(card);
    chevron->setPixmap(dashboardIcon(DashboardIcon::Chevron, theme.mutedText).pixmap(20, 20));
    row->addWidget(chevron);
    column->addWidget(card);
    cards_.append({ title, std::move(open) });
    cardWidgets_.insert(title, card);
}

// Starts from the current mode and fills the body again from top to bottom. The app bar, body_ and
// its layout survive; the widgets inside the body are new, so pointers to them must not be kept
// across a call.
void DataManagementScreen::rebuild()
{
    mode_ = container_.read(activeViewProvider);
    const bool lf = mode_ == u"lf";
    const QColor accent = lf ? lfColor : ogColor;
    bar_->setTitle(lf ? QStringLiteral("WB Datenverwaltung") : QStringLiteral("Datenverwaltung"));
    bar_->setBackgroundColor(lf ? lfColor : QColor());
    // The title label outlives the rebuild, so the other branch is needed too: without it the
    // white text would remain after leaving "lf".
    bar_->titleLabel()->setStyleSheet(lf ? QStringLiteral("color: white;") : QString());

    // Both collections describe the cards about to be retired, and addCard appends to them.
    // Without clearing, cardTitles() would list the cards of the previous mode as well.
    cards_.clear();
    cardWidgets_.clear();
    auto* old = body_->layout();
    // Empties the layout but keeps it in use, since a QWidget does not accept a second layout
    // while one is installed.
    retireLayoutItems(old);
    auto* column = static_cast<QVBoxLayout*>(old);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // "Datenstand"
    status_ = new QFrame(body_);
    status_->setProperty("variant", QStringLiteral("card"));
    auto* statusColumn = new QVBoxLayout(status_);
    statusColumn->setContentsMargins(16, 12, 16, 12);
    auto* heading = new QHBoxLayout;
    auto* info = new QLabel(status_);
    info->setPixmap(dashboardIcon(DashboardIcon::Data, accent).pixmap(24, 24));
    heading->addWidget(info);
    heading->addWidget(boldLabel(QStringLiteral("Datenstand"), status_), 1);
    statusColumn->addLayout(heading);
    // The rows have a layout of their own so that updateStatus() can replace them without touching
    // the heading.
    statusRows_ = new QVBoxLayout;
    statusColumn->addLayout(statusRows_);
    column->addWidget(status_);

    column->addWidget(boldLabel(QStringLiteral("Daten importieren"), body_));
    // The flag says whether the import can change the number of members. The movements import
    // passes false, and the count is not read again.
    auto refreshAfter = [this](bool members) {
        container_.refresh(settingsProvider);
        container_.refresh(latestImportRecordsProvider);
        if (members)
            container_.refresh(memberCountProvider);
    };
    // Shared by the cards that open a screen: after receives the value the pushed screen returns,
    // once it has returned. The navigator is looked up at the time of the press.
    auto pushThen = [this](QWidget* screen, std::function<void(const QVariant&)> after) {
        if (Navigator* nav = Navigator::of(this))
            nav->push(screen).then(uiContext(), whileAlive(this, [after](const QVariant& result) { after(result); }));
    };
    const int importIcon = int(DashboardIcon::Data);
    if (lf) {
        // The card callbacks run long after rebuild() has returned, so they capture refreshAfter
        // and pushThen by value; references to these locals would dangle.
        addCard(column, accent, importIcon, QStringLiteral("WB Daten importieren"),
            QStringLiteral("Listenführer-XLSX importieren"), [=, this] {
                pushThen(new LfImportScreen(container_), [=](const QVariant& r) {
                    // An empty result converts to false, so leaving the screen without a positive
                    // answer refreshes nothing.
                    if (r.toBool())
                        refreshAfter(true);
                });
            });
    } else {
        addCard(column, accent, importIcon, QStringLiteral("CSV Import — Stammdaten"),
            QStringLiteral("Mitglieder-Stammdaten importieren"), [=, this] {
                // The result is ignored here and for the movements import: the providers are
                // refreshed however the screen was left.
                pushThen(new ImportScreen(container_, QStringLiteral("stammdaten")),
                    [=](const QVariant&) { refreshAfter(true); });
            });
        addCard(column, QColor(0xFF9800), int(DashboardIcon::Swap), QStringLiteral("CSV Import — Bewegungen"),
            QStringLiteral("Ein-/Austritte, OG-Wechsel"), [=, this] {
                pushThen(new ImportScreen(container_, QStringLiteral("bewegungen")),
                    [=](const QVariant&) { refreshAfter(false); });
            });
        addCard(column, QColor(0x9C27B0), importIcon, QStringLiteral("XLSX Import"),
            QStringLiteral("Excel-Import (ohne Bewegungen)"), [=, this] {
                pushThen(new XlsxImportScreen(container_), [=](const QVariant& r) {
                    if (r.toBool())
                        refreshAfter(true);
                });
            });
    }
    // Offered in both modes. Its callback refreshes the count and the import records, but not the
    // settings.
    addCard(column, accent, int(DashboardIcon::Phone), QStringLiteral("Nur Telefonliste importieren"),
        QStringLiteral("Telefonliste ohne Stammdaten übernehmen"), [=, this] {
            pushThen(new DelegationImportScreen(container_), [this](const QVariant&) {
                container_.refresh(memberCountProvider);
                container_.refresh(latestImportRecordsProvider);
            });
        });

    if (!lf) {
        column->addWidget(boldLabel(QStringLiteral("Ehrenamtspauschale"), body_));
        // Nothing on this screen depends on the volunteer records: nothing to refresh after.
        addCard(column, accent, int(DashboardIcon::Clock), QStringLiteral("Ehrenamtspauschale"),
            QStringLiteral("Monatliche Anträge erfassen & als PDF erzeugen"),
            [=, this] { pushThen(new EhrenamtListScreen(container_), [](const QVariant&) {}); });
        addCard(column, accent, int(DashboardIcon::Shield), QStringLiteral("Anträge prüfen"),
            QStringLiteral("Eingegangene Anträge importieren, prüfen & weiterleiten"),
            [=, this] { pushThen(new EhrenamtReceivedScreen(container_), [](const QVariant&) {}); });
    }

    // Deleting the mode's data.
    const QString label = lf ? QStringLiteral("WB-Daten löschen") : QStringLiteral("OG-Daten löschen");
    auto* danger = new QFrame(body_);
    danger->setObjectName(QStringLiteral("deleteCard"));
    const ThemeData& theme = AppTheme::current();
    // The light red first goes through the theme, and the text and icon colours below are derived
    // from the result, so they follow the background actually painted.
    const QColor dangerBehind = theme.tint(QColor(0xFFEBEE));
    const QColor red = theme.ink(QColor(0xD32F2F), dangerBehind);
    // The object name limits the rule to this frame. QLabel derives from QFrame, so a bare QFrame
    // selector would also give the labels inside the background and the rounded corners.
    danger->setStyleSheet(QStringLiteral("QFrame#deleteCard { background: %1; border-radius: 12px; }").arg(dangerBehind.name()));
    auto* dangerColumn = new QVBoxLayout(danger);
    dangerColumn->setContentsMargins(16, 12, 16, 12);
    auto* dangerHeading = new QHBoxLayout;
    auto* bin = new QLabel(danger);
    bin->setPixmap(dashboardIcon(DashboardIcon::Delete, red).pixmap(24, 24));
    dangerHeading->addWidget(bin);
    auto* dangerTitle = boldLabel(label, danger);
    dangerTitle->setStyleSheet(QStringLiteral("color: %1;").arg(red.name()));
    dangerHeading->addWidget(dangerTitle, 1);
    dangerColumn->addLayout(dangerHeading);
    auto* what = new QLabel(QStringLiteral("Löscht alle ") + (lf ? QStringLiteral("Wahlbetrieb") : QStringLiteral("Ortsgruppen"))
            + QStringLiteral("-Daten (Mitglieder, Bewegungen, Import-Historie)"),
        danger);
    what->setWordWrap(true);
    what->setStyleSheet(QStringLiteral("color: %1; ").arg(theme.ink(QColor(0xB71C1C), dangerBehind).name()) + AppTheme::fontSizeCss(13));
    dangerColumn->addWidget(what);
    delete_ = new QPushButton(dashboardIcon(DashboardIcon::Delete, red), label, danger);
    delete_->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid "
                                          "%1; border-radius: 20px; padding: 8px; }")
                               .arg(red.name()));
    connect(delete_, &QPushButton::clicked, this, [this] { askDelete(); });
    dangerColumn->addWidget(delete_);
    column->addWidget(danger);
    column->addStretch(1);
    // Has to come last: status_ and statusRows_ are new and still without rows.
    updateStatus();
}

// Replaces the status rows with one of four outcomes, tested in this order: an error line, a
// progress indicator while there is no value, a hint when no record applies, or the details of the
// record.
void DataManagementScreen::updateStatus()
{
    // The layout is created in rebuild(), so before the first one there is nothing to fill.
    if (!statusRows_)
        return;
    retireLayoutItems(statusRows_);
    const QColor accent = mode_ == u"lf" ? lfColor : ogColor;
    const AsyncValue<QList<ImportRecordData>> records = container_.read(latestImportRecordsProvider);
    // Tested before the value, so an error is shown even if a value is present too.
    if (records.hasError()) {
        auto* l = new QLabel(QStringLiteral("Fehler beim Laden"), status_);
        statusRows_->addWidget(l);
        return;
    }
    if (!records.hasValue()) {
        statusRows_->addWidget(new CircularProgressIndicator(status_), 0, Qt::AlignHCenter);
        return;
    }
    const ImportRecordData* record = currentDataRecord(records.value());
    // The records have loaded, but none counts as the current data. This is a normal state, shown
    // as a hint and not as an error.
    if (!record) {
        auto* row = new QWidget(status_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* icon = new QLabel(row);
        const QColor orange = AppTheme::current().ink(QColor(0xFF9800));
        icon->setPixmap(dashboardIcon(DashboardIcon::Warning, orange).pixmap(20, 20));
        line->addWidget(icon);
        auto* text = new QLabel(QStringLiteral("Noch keine Daten importiert"), row);
        text->setObjectName(QStringLiteral("noData"));
        text->setStyleSheet(QStringLiteral("color: %1;").arg(orange.name()));
        line->addWidget(text, 1);
        statusRows_->addWidget(row);
        return;
    }
    // The row carries its label as object name and the value label is named "value", so the member
    // count can be found as "value" inside "Mitglieder". The value is plain text because the group
    // name comes from a record.
    auto addRow = [&](DashboardIcon icon, const QString& label, const QString& value) {
        auto* row = new QWidget(status_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* i = new QLabel(row);
        i->setPixmap(dashboardIcon(icon, accent).pixmap(18, 18));
        line->addWidget(i);
        auto* l = new QLabel(label + QStringLiteral(": "), row);
        l->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()));
        line->addWidget(l);
        auto* v = new QLabel(value, row);
        v->setTextFormat(Qt::PlainText);
        v->setObjectName(QStringLiteral("value"));
        line->addWidget(v, 1);
        row->setObjectName(label);
        statusRows_->addWidget(row);
    };
    // The name is optional; without it the row is left out instead of showing an empty value.
    if (record->ogName)
        addRow(DashboardIcon::Group, QStringLiteral("Ortsgruppe"), *record->ogName);
    // Converted to local time before the day is taken: 23:30 UTC on 31 December is already 01.01.
    // of the next year at UTC+1.
    addRow(DashboardIcon::Clock, QStringLiteral("Importiert am"),
        record->importDate.toLocalTime().toString(QStringLiteral("dd.MM.yyyy")));
    const AsyncValue<int> members = container_.read(memberCountProvider);
    // Until the count has arrived the row is missing; the listener on memberCountProvider calls
    // this method again when it changes.
    if (members.hasData())
        addRow(DashboardIcon::Person, QStringLiteral("Mitglieder"), QString::number(members.value()));
}

// Asks before deleting and lists both what goes and what stays. The wording is fixed text and is
// not derived from the service, so a change in what deleteDataForMode removes needs a change here
// as well.
void DataManagementScreen::askDelete()
{
    const bool lf = mode_ == u"lf";
    const QString n = lf ? QStringLiteral("Wahlbetrieb") : QStringLiteral("Ortsgruppe");
    const QString m = lf ? QStringLiteral("WB") : QStringLiteral("OG");
    QString text = QStringLiteral("Möchten Sie wirklich alle ") + n + QStringLiteral("-Daten löschen?\n\nDies umfasst:\n• Alle Mitgliederdaten (")
        + m + QStringLiteral(")\n• Alle Bewegungsdaten (") + m + QStringLiteral(")\n• Import-Historie (") + m
        + QStringLiteral(")\n\nFolgende Daten bleiben erhalten:\n• ");
    text += lf ? QStringLiteral("Fraktionsmitglieder\n") : QStringLiteral("Vorstandsmitglieder\n");
    // Auditors and strike leaders are named as kept outside "lf" alone; the line above already
    // names one kept group for either mode.
    if (!lf)
        text += QStringLiteral("• Kassenprüfer\n• Streikleiter\n");
    text += QStringLiteral("• Daten des anderen Bereichs\n\nDiese Aktion kann nicht rückgängig gemacht werden!");
    // Copied when the question is put. If the active mode changes while the dialog is open, the
    // answer still applies to the data named in it.
    const QString mode = mode_;
    ConfirmDialog::ask(
        this, n + QStringLiteral("-Daten löschen"), text, QStringLiteral("Abbrechen"), QStringLiteral("Löschen"))
        .then(uiContext(), whileAlive(this, [this, mode](bool yes) {
            // Any answer but yes ends here, with nothing deleted or refreshed.
            if (yes)
                deleteData(mode);
        }));
}

// Works from its argument and not from mode_, so the messages name the data that was confirmed
// even if the screen has changed mode since.
void DataManagementScreen::deleteData(const QString& mode)
{
    const QString n = mode == u"lf" ? QStringLiteral("Wahlbetrieb") : QStringLiteral("Ortsgruppe");
    // The progress message is optional: without a host the deletion goes ahead all the same.
    if (SnackBarHost* host = SnackBarHost::forContext(this)) {
        SnackBarRequest request;
        request.text = QStringLiteral("Lösche ") + n + QStringLiteral("-Daten...");
        request.durationMs = 1000;
        host->enqueue(request);
    }
    QFuture<void> done;
    // Reading the database or starting the service can throw before there is a future. The
    // exception is turned into a failed future, so both kinds of failure end in the one handler
    // below.
    try {
        done = DataManagementService(container_.read(databaseProvider)).deleteDataForMode(mode);
    } catch (...) {
        done = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    // The handler for failures is attached behind the success step, so it also receives an
    // exception thrown while refreshing or showing the success message.
    onUiThread(done).then(uiContext(),
            whileAlive(this,
                [this, n] {
                    // Runs after the deletion has finished; refreshing earlier could load the old
                    // data again.
                    ImportRefresh::refresh(container_, ImportRefresh::List::ModeDataDeletion);
                    SnackBarUtils::showSuccessSnackBar(this, n + QStringLiteral("-Daten wurden erfolgreich gelöscht"));
                }))
        .onFailed(uiContext(), whileAlive(this, [this](const std::exception& e) {
            SnackBarUtils::showErrorSnackBar(
                this, QStringLiteral("Fehler beim Löschen der Daten: ") + errorText(e));
        }));
}

} // namespace velun
