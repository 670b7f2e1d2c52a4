/*
 * Lets a delegate open a call list from a JSON or Excel file, mark each entry as reached or not,
 * send the result back, or move the marks into the main list. Opening runs from reading off the
 * window's thread, through finding or creating the delegate, to show() and saveState(). The model
 * holds the entries and their marks; header, saved state, result file and transfer all read from
 * it. Work that takes several steps hands out a QFuture that also ends when the screen is
 * destroyed. The transfer carries its state in a shared TransferRun from one callback to the next.
 */
#include "presentation/phone_list/delegation_import_screen.h"

#include "core/theme/app_theme.h"

#include "core/access/accessible_interfaces.h"
#include "core/access/row_actions_view.h"
#include "core/platform/file_picker.h"
#include "core/platform/plugin_registry.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/chosen_file.h"
#include "core/utils/file_share_utils.h"
#include "core/utils/future_utils.h"
#include "core/utils/off_thread.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/control_character_filter.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/line_edit_icon.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "data/database/app_database.h"
#include "data/database/settings_access.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/member_providers.h"
#include "domain/providers/phone_list_providers.h"
#include "domain/services/delegate_service.h"
#include "domain/services/delegation_export_service.h"
#include "domain/services/delegation_transfer_service.h"
#include "presentation/phone_list/widgets/delegation_transfer_dialogs.h"
#include "presentation/phone_list/widgets/imported_member_card_delegate.h"
#include "presentation/phone_list/widgets/imported_member_model.h"
#include "presentation/phone_list/widgets/imported_member_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velun {

namespace {

const QColor kAccent(0x00, 0x79, 0x6B);

// The button shows an icon alone, so the tip doubles as the accessible name; without it a screen
// reader would have no words for the action.
QToolButton* barButton(Symbol symbol, const QString& tip, const QString& name, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(symbolIcon(symbol, Qt::white));
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

// One colour gives all three parts: full strength for the text, 8 % alpha for the fill, 40 % for
// the border. The alpha survives only with HexArgb, since a plain name() drops it: 0.08 of 255 is
// about 20, so 00796b becomes #1400796b.
QLabel* chip(const QColor& colour, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSizeF(AppTheme::textPoints(11));
    l->setFont(f);
    QColor fill = colour, border = colour;
    fill.setAlphaF(0.08);
    border.setAlphaF(0.4);
    l->setStyleSheet(u"QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 10px; padding: 2px 8px; }"_s
            .arg(colour.name(), fill.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    return l;
}

// What reading a picked file gave: a list, a refusal shown as a warning, or an error.
struct Opened {
    // Set when the file was read and parsed. When it is empty, one of the two messages below tells
    // why; openPicked looks at the warning first and then at this.
    std::optional<DelegationCallList> list;
    QString warning;
    QString error;
};

// Runs on a worker thread and turns exceptions into fields of the result, so the window's thread
// gets one value to sort out. Bytes that the picker already delivered are used as they are;
// otherwise the file is read from the path, with maxFileBytes as the limit.
Opened readPicked(const QString& fileName, const std::optional<QByteArray>& bytes, const QString& path)
{
    Opened out;
    try {
        const QByteArray data = bytes ? *bytes : ChosenFile::readNow(path, DelegationExportService::maxFileBytes);
        // A DelegationFileRefused has its own handler, placed ahead of the general one, so that
        // its message ends up as a warning and not as an error.
        out.list = DelegationExportService::readCallList(fileName, data);
    } catch (const DelegationFileRefused& e) {
        out.warning = e.message();
    } catch (const std::exception& e) {
        out.error = errorText(e);
    }
    return out;
}

// Counts for the message after a list replaced another. carried and added count entries of the new
// list, removed counts distinct member numbers of the old one.
struct Carried {
    int carried = 0;
    int added = 0;
    int removed = 0;
};

// Marks of the old list go over to the new one by member number.
Carried carryMarks(const QList<ImportedMember>& old, QList<ImportedMember>& fresh)
{
    // Old list: A (reached) and B. New list: A, C and an entry without a number. A takes over its
    // mark, C and the unnumbered entry count as new, B is gone: carried 1, added 2, removed 1.
    Carried c;
    // The map points into the old list, which therefore must stay unchanged until this function
    // returns.
    QHash<QString, const ImportedMember*> byId;
    for (const ImportedMember& m : old) {
        if (m.memberId)
            byId.insert(*m.memberId, &m); // a later entry wins
    }
    // Collected in the same pass for the last loop, which looks for old numbers that the new list
    // lacks.
    QSet<QString> freshIds;
    for (ImportedMember& m : fresh) {
        if (m.memberId)
            freshIds.insert(*m.memberId);
        // An entry without a member number cannot be matched, so it takes the path of an unknown
        // one and counts as added, even if the old list held the same person.
        const auto it = m.memberId ? byId.constFind(*m.memberId) : byId.cend();
        if (it == byId.cend()) {
            ++c.added;
        } else if ((*it)->isMarked()) {
            // Both flags are copied together, so the old mark replaces whatever the new file says.
            // If the old entry had no mark, this branch is skipped and the file's own mark stays.
            m.reached = (*it)->reached;
            m.notReached = (*it)->notReached;
            ++c.carried;
        }
    }
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        if (!freshIds.contains(it.key()))
            ++c.removed;
    }
    return c;
}

// Parts with a count of zero are left out: carried 2, added 1, removed 0 gives "2 Markierungen
// übernommen · 1 neu". If nothing was carried, added or removed, the message falls back to the
// number of entries loaded.
QString carriedMessage(const Carried& c, int entries)
{
    QStringList parts;
    if (c.carried > 0)
        parts << QString::number(c.carried) + u" Markierung"_s + (c.carried > 1 ? u"en"_s : QString()) + u" übernommen"_s;
    if (c.added > 0)
        parts << QString::number(c.added) + u" neu"_s;
    if (c.removed > 0)
        parts << QString::number(c.removed) + u" entfernt"_s;
    if (parts.isEmpty())
        return QString::number(entries) + u" Einträge geladen"_s;
    return parts.join(u" · "_s);
}

// For messages that need their own display time. Without a snack bar host for the widget the text
// is dropped silently.
void showFor(QWidget* context, const QString& text, QRgb background, int durationMs)
{
    if (SnackBarHost* host = SnackBarHost::forContext(context)) {
        SnackBarRequest r;
        r.text = text;
        r.background = QColor::fromRgba(background);
        r.durationMs = durationMs;
        host->enqueue(std::move(r));
    }
}

// The entries as cards: a tap, Return, Space or the row's accessible action opens the entry's sheet.
class EntryListView : public RowActionsView {
public:
    // open gets the row in the view, not the position in the list; the caller has to translate it,
    // because a search can hide entries.
    EntryListView(std::function<void(int)> open, QWidget* parent) : RowActionsView(parent), open_(std::move(open)) { }

    bool isRowPressable(int row) const override { return row >= 0 && model() && row < model()->rowCount(); }
    // The card has no buttons of its own, just the press on the whole row, hence no actions, no
    // names and empty rectangles.
    int rowActionCount(int) const override { return 0; }
    QString rowActionName(int, int) const override { return {}; }
    QRect rowActionRect(int, int) const override { return {}; }
    void pressRow(int row, int) override
    {
        // The row is checked again here, so a press on a row that a search has just removed does
        // nothing.
        if (isRowPressable(row))
            open_(row);
    }

private:
    std::function<void(int)> open_;
};

// A future that is finished from the start, for calls that have nothing to wait for. start() has
// to come before finish(), as QPromise requires.
QFuture<void> ready()
{
    QPromise<void> p;
    p.start();
    p.finish();
    return p.future();
}

} // namespace

DelegationImportScreen::DelegationImportScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(u"Delegation importieren"_s, this);
    bar_->setBackgroundColor(kAccent);
    bar_->titleLabel()->setStyleSheet(u"color: white;"_s);
    transfer_ = barButton(Symbol::Assignment, u"In Hauptliste übernehmen"_s, u"transfer"_s, bar_);
    result_ = barButton(Symbol::Share, u"Ergebnis zurücksenden"_s, u"result"_s, bar_);
    openOther_ = barButton(Symbol::Folder, u"Andere Datei öffnen"_s, u"openOther"_s, bar_);
    // The three actions need an open list, so they stay hidden until show() reveals them.
    for (QToolButton* b : {transfer_, result_, openOther_}) {
        b->hide();
        bar_->addActionWidget(b);
    }
    connect(transfer_, &QToolButton::clicked, this, [this] { transferToMainList(); });
    connect(result_, &QToolButton::clicked, this, [this] { exportResults(); });
    connect(openOther_, &QToolButton::clicked, this, [this] { pickFile(); });
    column->addWidget(bar_);

    pages_ = new QStackedWidget(this);
    welcome_ = new QWidget(pages_);
    auto* welcomeColumn = new QVBoxLayout(welcome_);
    welcomeColumn->setContentsMargins(32, 32, 32, 32);
    welcomeColumn->addStretch(1);
    auto* icon = new QLabel(welcome_);
    icon->setPixmap(symbolIcon(Symbol::Download, QColor(0xB2, 0xDF, 0xDB)).pixmap(80, 80));
    welcomeColumn->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = new QLabel(u"Delegation importieren"_s, welcome_);
    QFont tf = title->font();
    tf.setPointSizeF(AppTheme::textPoints(20));
    tf.setBold(true);
    title->setFont(tf);
    welcomeColumn->addWidget(title, 0, Qt::AlignHCenter);
    auto* hint = new QLabel(
        u"Öffne eine JSON- oder Excel-Datei, die aus Velun Manager exportiert wurde, um deine Anrufliste anzuzeigen."_s,
        welcome_);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(u"color: %1;"_s.arg(AppTheme::current().mutedText.name()));
    welcomeColumn->addWidget(hint);
    welcomeOpen_ = new QPushButton(symbolIcon(Symbol::Folder, Qt::white), u"Datei öffnen"_s, welcome_);
    welcomeOpen_->setObjectName(u"open"_s);
    welcomeOpen_->setStyleSheet(
        u"QPushButton { background: %1; color: white; border: none; border-radius: 8px; padding: 10px 20px; }"_s.arg(AppTheme::current().tint(QColor(0x00796B)).name()));
    connect(welcomeOpen_, &QPushButton::clicked, this, [this] { pickFile(); });
    welcomeColumn->addWidget(welcomeOpen_, 0, Qt::AlignHCenter);
    welcomeColumn->addStretch(2);
    // Added first, so the stack displays the welcome page until show() switches to the list.
    pages_->addWidget(welcome_);

    listPage_ = new QWidget(pages_);
    auto* listColumn = new QVBoxLayout(listPage_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    auto* header = new QFrame(listPage_);
    header->setObjectName(u"header"_s);
    header->setStyleSheet(u"QFrame#header { background: %1; }"_s.arg(AppTheme::current().tint(QColor(0xE0F2F1)).name()));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 10, 16, 10);
    from_ = new QLabel(header);
    exported_ = new QLabel(header);
    for (QLabel* l : {from_, exported_}) {
        // Both texts come out of the picked file. As plain text, angle brackets in a name are
        // displayed as written and not taken for rich text.
        l->setTextFormat(Qt::PlainText);
        QFont f = l->font();
        f.setPointSizeF(AppTheme::textPoints(12));
        l->setFont(f);
        l->setStyleSheet(u"color: %1;"_s.arg(AppTheme::current().ink(QColor(0x00796B)).name()));
        headerColumn->addWidget(l);
    }
    auto* chips = new QHBoxLayout;
    total_ = chip(kAccent, header);
    reached_ = chip(QColor(0x43, 0xA0, 0x47), header);
    notReached_ = chip(QColor(0xFB, 0x8C, 0x00), header);
    chips->addWidget(total_);
    chips->addWidget(reached_);
    chips->addWidget(notReached_);
    // The first chip speaks for the header (see refresh).
    for (QLabel* l : {from_, exported_, reached_, notReached_})
        markDecorative(l);
    chips->addStretch(1);
    headerColumn->addLayout(chips);
    listColumn->addWidget(header);

    search_ = new QLineEdit(listPage_);

    markAsSearchField(search_);
    search_->setObjectName(u"search"_s);
    search_->setPlaceholderText(u"Name oder OG suchen..."_s);
    search_->setAccessibleName(u"Name oder OG suchen"_s);
    addLeadingIcon(search_, symbolIcon(Symbol::Search, AppTheme::current().mutedText), QStringLiteral("Suche"));
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(12, 8, 12, 4);
    searchRow->addWidget(search_);
    listColumn->addLayout(searchRow);

    model_ = new ImportedMemberModel(this);
    // The row is turned into an entry index before the sheet opens. With a search active the two
    // differ: the first visible row may be the tenth entry.
    view_ = new EntryListView([this](int row) { showDetails(model_->entryIndex(row)); }, listPage_);
    view_->setObjectName(u"entries"_s);
    view_->setAccessibleName(u"Anrufliste"_s);
    view_->setModel(model_);
    // The view does not take ownership of its delegate, so the delegate gets the view as parent
    // and is deleted with it.
    view_->setItemDelegate(new ImportedMemberCardDelegate(view_));
    // The view measures one item and uses that size for the rest, which keeps long lists fast. It
    // holds only as long as the card delegate gives every row the same size.
    view_->setUniformItemSizes(true);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setMouseTracking(true);
    view_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A mouse click takes the entry index from the model's role, the accessible press through
    // entryIndex(); both must yield the same number, as showDetails() expects a position in the
    // whole list.
    connect(view_, &QListView::clicked, this, [this](const QModelIndex& index) {
        showDetails(index.data(ImportedMemberModel::IndexRole).toInt());
    });
    listColumn->addWidget(view_, 1);
    connect(search_, &QLineEdit::textChanged, model_, &ImportedMemberModel::setSearch);
    pages_->addWidget(listPage_);
    column->addWidget(pages_, 1);

    // Has to stay last: restoring ends in show(), which uses the bar, the search field, the model
    // and the pages built above.
    loadSavedState();
}

DelegationImportScreen::~DelegationImportScreen() = default;

// Read anew at each call, so it can change between two calls. Work in several steps should read it
// once and keep it, as the transfer does in its run.
QString DelegationImportScreen::dataMode() const
{
    return container_.read(activeViewProvider);
}

// Puts the header fields and the entries with their current marks back together into the form the
// export service takes.
DelegationCallList DelegationImportScreen::list() const
{
    DelegationCallList l;
    l.delegateName = delegateName_;
    l.exportedBy = exportedBy_;
    l.exportDate = exportDate_;
    l.entries = model_->entries();
    return l;
}

QStringList DelegationImportScreen::chipTexts() const
{
    return {total_->text(), reached_->text(), notReached_->text()};
}

// Decodes the list stored in the settings and shows it if there is one. restored_ ends on every
// path, with or without a list, so whoever waits for it learns when the attempt is over, not
// whether it worked.
void DelegationImportScreen::loadSavedState()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    restored_ = promise->future();
    std::shared_ptr<AppDatabase> db;
    try {
        db = container_.read(databaseProvider);
    } catch (const std::exception&) {
        // Without a database there is nothing to restore. The promise is finished here because no
        // later step would do it.
        promise->finish();
        return;
    }
    // Decoding a long list is kept off the window's thread.
    QFuture<std::optional<DelegationCallList>> decoded
        = thenOffThread(db->getSettings(), [](const SettingsData& s) {
              return DelegationExportService::decodeImportState(s.delegationImportState.value_or(QString()));
          });
    onUiThread(decoded)
        .then(uiContext(),
            whileAlive(this,
                [this, promise](QFuture<std::optional<DelegationCallList>> f) {
                    // The callback takes the future and not its value, so it also runs after a
                    // failure; result() then throws what the database or the decoder threw.
                    try {
                        if (const auto list = f.result())
                            show(*list);
                    } catch (...) {
                        // A state that cannot be read leaves the welcome page.
                    }
                    // Stands behind the try block so that a shown list, an empty state and a
                    // failure all end the future, and after show() has run.
                    promise->finish();
                }))
        .onCanceled([promise] { promise->finish(); });
    // The screen may go first: the future still ends.
    connect(this, &QObject::destroyed, [promise] {
        // This also runs when the screen closes long after the restore, where the promise is
        // finished already.
        if (!promise->future().isFinished())
            promise->finish();
    });
}

// Makes the given list the current one, for a restored state as well as for a picked file. It does
// not save; openPicked calls saveState() itself, while a restored list is in the settings already.
void DelegationImportScreen::show(const DelegationCallList& list)
{
    delegateName_ = list.delegateName;
    exportedBy_ = list.exportedBy;
    exportDate_ = list.exportDate;
    // With the signals off, clearing the field does not make the model filter the entries that are
    // about to be replaced.
    search_->blockSignals(true);
    search_->clear();
    search_->blockSignals(false);
    model_->setEntries(list.entries);
    // From here on a newly opened file counts as a replacement. openPicked therefore has to carry
    // marks over before it calls show().
    open_ = true;
    bar_->setTitle(u"Anrufliste: "_s + delegateName_.value_or(QString()));
    for (QToolButton* b : {transfer_, result_, openOther_})
        b->show();
    pages_->setCurrentWidget(listPage_);
    // Comes after setEntries(), because the counts are taken from the model.
    refreshHeader();
}

// Recounts everything from the model, so it can be called after any change to the entries or
// marks. An absent exporter or date hides its label instead of leaving an empty line.
void DelegationImportScreen::refreshHeader()
{
    from_->setText(exportedBy_ ? u"Von: "_s + *exportedBy_ : QString());
    from_->setVisible(exportedBy_.has_value());
    exported_->setText(exportDate_ ? u"Exportiert: "_s + *exportDate_ : QString());
    exported_->setVisible(exportDate_.has_value());
    // Counted over the entries, not the visible rows, so a search does not alter the totals.
    int reached = 0, notReached = 0;
    for (int i = 0; i < model_->entryCount(); ++i) {
        reached += model_->isReached(i) ? 1 : 0;
        notReached += model_->isNotReached(i) ? 1 : 0;
    }
    total_->setText(QString::number(model_->entryCount()) + u" Gesamt"_s);
    reached_->setText(QString::number(reached) + u" erreicht"_s);
    notReached_->setText(QString::number(notReached) + u" nicht erreicht"_s);
    // One line to a screen reader: reading a screen's loose texts, it passes over those of fewer
    // than three words and would say "3 nicht erreicht" alone.
    QStringList header;
    // isHidden() asks whether the label itself was hidden. isVisible() would be false for both
    // while the window is not on screen yet, as during a restore, and the spoken line would lose
    // them.
    for (QLabel* l : {from_, exported_})
        if (!l->isHidden())
            header << l->text();
    header << total_->text() << reached_->text() << notReached_->text();
    // For 12 entries with 3 reached and 2 not, and neither exporter nor date, this is "12 Gesamt,
    // 3 erreicht, 2 nicht erreicht".
    const QString spoken = header.join(u", "_s);
    if (total_->accessibleName() != spoken)
        total_->setAccessibleName(spoken);
}

// Queues the write and returns without waiting for it. The whole list is stored each time, not
// just the latest mark.
void DelegationImportScreen::saveState()
{
    try {
        const std::shared_ptr<AppDatabase> db = container_.read(databaseProvider);
        // The entries as read are never changed on this thread, so the job may read them while
        // the delegate goes on marking; the marks travel as a small copy. Encoded inside the
        // job, the saves land in the order they were asked for.
        DelegationCallList snapshot;
        snapshot.delegateName = delegateName_;
        snapshot.exportedBy = exportedBy_;
        snapshot.exportDate = exportDate_;
        snapshot.entries = model_->readEntries();
        // The lambda is mutable because applyMarks() writes into its own snapshot. QList shares
        // its data until that write, so the copying of a long list happens inside the job and not
        // on the window's thread.
        db->run([snapshot, marks = model_->marks()](Connection& c) mutable {
            ImportedMemberModel::applyMarks(snapshot.entries, marks);
            SettingsCompanion values;
            values.delegationImportState = DelegationExportService::encodeImportState(snapshot);
            SettingsAccess::updateSettings(c, values);
        });
    } catch (const std::exception&) {
        // Saved again with the next mark or opening.
    }
}

// The future ends when the dialog is cancelled, when picking fails, or when the chosen file has
// been opened completely. Without a file picker on the platform it is finished at once and no
// message appears.
QFuture<void> DelegationImportScreen::pickFile()
{
    auto picker = PluginRegistry::instance().get<FilePicker>();
    if (!picker)
        return ready();
    PickFileOptions options;
    options.type = PickFileType::Custom;
    options.allowedExtensions = {u"json"_s, u"xlsx"_s};
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Several callbacks may reach this for the same pick, so the first one ends the promise and
    // the others do nothing.
    const auto done = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    whenDone(
        picker->pickFile(options), this,
        [this, done](const std::optional<PickedFile>& file) {
            if (!file) {
                done();
                return;
            }
            // Waits for openPicked() to end, so the future of pickFile() covers the reading, the
            // delegate and the display, not just the dialog.
            onUiThread(openPicked(file->name, file->bytes, file->path))
                .then(uiContext(), whileAlive(this, [done] { done(); }))
                .onCanceled([done] { done(); });
        },
        [this, done](const QString& m) {
            SnackBarUtils::showErrorSnackBar(this, u"Fehler beim Öffnen: "_s + m);
            done();
        });
    return promise->future();
}

// Opens content that is in memory already. The empty path is not touched, because readPicked()
// prefers the bytes whenever they are given, even if they hold nothing.
QFuture<void> DelegationImportScreen::openFile(const QString& fileName, const QByteArray& bytes)
{
    return openPicked(fileName, bytes, QString());
}

// Reads the file, makes sure that a delegate of that name exists, and only then shows and saves
// the list. If reading or the delegate step fails, the list on screen stays as it was.
QFuture<void> DelegationImportScreen::openPicked(
    const QString& fileName, const std::optional<QByteArray>& bytes, const QString& path)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto done = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    connect(this, &QObject::destroyed, [done] { done(); });
    // Shared by every step below: it reports the error and ends the future, so a step that calls
    // it must not go on.
    const auto fail = [this, done](const QString& m) {
        SnackBarUtils::showErrorSnackBar(this, u"Fehler beim Öffnen: "_s + m);
        done();
    };
    // Reading and parsing a long list is kept off the window's thread.
    QFuture<Opened> reading = runOffThread([fileName, bytes, path] { return readPicked(fileName, bytes, path); });
    whenDone(
        reading, this,
        [this, done, fail](const Opened& opened) {
            // Checked before the list, because a refused file has no list either and would
            // otherwise be reported as an error with an empty text.
            if (!opened.warning.isEmpty()) {
                SnackBarUtils::showWarningSnackBar(this, opened.warning);
                done();
                return;
            }
            if (!opened.list) {
                fail(opened.error);
                return;
            }
            const DelegationCallList list = *opened.list;
            // Takes the list by value since carryMarks() writes into it. created holds the name of
            // a delegate that was just made, or nothing if none was needed.
            const auto finishOpen = [this, done](DelegationCallList list, std::optional<QString> created) {
                std::optional<Carried> carried;
                // The old entries are read from the model here, before show() replaces them. On
                // the first opening there are none, and carried stays empty.
                if (open_)
                    carried = carryMarks(model_->entries(), list.entries);
                show(list);
                saveState();
                // Reloaded on every opening, as a delegate may have been created just before.
                container_.refresh(delegatesProvider);
                container_.refresh(delegateMemberCountsProvider);
                // One message at most: a new delegate takes precedence over the carried marks. A
                // first opening for a known delegate shows neither, since the list itself appears.
                if (created) {
                    showFor(this, u"Delegierter \""_s + *created + u"\" wurde angelegt"_s, SnackBarUtils::successColor, 3000);
                } else if (carried) {
                    SnackBarUtils::showSuccessSnackBar(this, carriedMessage(*carried, int(list.entries.size())));
                }
                done();
            };
            // Names are trimmed here as in the transfer, so a trailing blank never makes a second delegate.
            const QString name = list.delegateName.value_or(QString()).trimmed();
            // A workbook or a list without a name creates no delegate; it is shown straight away.
            if (list.fromWorkbook || name.isEmpty()) {
                finishOpen(list, std::nullopt);
                return;
            }
            // Guards what happens right now, such as a provider that throws. Errors of the calls
            // that finish later arrive through the fail callbacks.
            try {
                const std::shared_ptr<DelegateService> delegates = container_.read(delegateServiceProvider);
                const QString mode = dataMode();
                whenDone(
                    delegates->getAllDelegates(mode), this,
                    [=, this](const QList<DelegateData>& existing) {
                        for (const DelegateData& d : existing) {
                            // Upper and lower case do not count: a file for "NORD" uses the
                            // existing "nord" and creates nothing.
                            if (d.name.toLower() == name.toLower()) {
                                finishOpen(list, std::nullopt);
                                return;
                            }
                        }
                        // Reached only when the loop found no match. The new delegate gets the
                        // trimmed name, the current mode and the colour from the file, and the
                        // list opens after it has been stored.
                        whenDone(
                            delegates->createDelegate(name, mode, list.delegateColor), this,
                            [=](const DelegateData&) { finishOpen(list, name); }, fail);
                    },
                    fail);
            } catch (const std::exception& e) {
                fail(errorText(e));
            }
        },
        fail);
    return promise->future();
}

// Takes a position in the whole list, not a visible row, and returns nullptr if it is out of
// range. The sheet is returned while still open; its outcome is handled later in the callback.
ImportedMemberSheet* DelegationImportScreen::showDetails(int entryIndex)
{
    if (entryIndex < 0 || entryIndex >= model_->entryCount())
        return nullptr;
    auto* sheet = new ImportedMemberSheet(model_->entry(entryIndex), this);
    dialogFuture<int>(
        sheet, [](int code) { return code; }, int(QDialog::Rejected))
        .then(uiContext(), whileAlive(this, [this, entryIndex](int code) {
            // Accepted marks the entry as reached, notReachedCode as not reached, and any other
            // code leaves the mark alone. notReachedCode must therefore differ from Accepted and
            // Rejected, or closing the sheet would set a mark.
            if (code == QDialog::Accepted)
                mark(entryIndex, true);
            else if (code == ImportedMemberSheet::notReachedCode)
                mark(entryIndex, false);
        }));
    return sheet;
}

// The model comes first, because both the header and the saved state are taken from it.
void DelegationImportScreen::mark(int entryIndex, bool reached)
{
    model_->setMark(entryIndex, reached);
    refreshHeader();
    saveState();
}

// Shows the current counts for confirmation and then offers the result file for saving or sharing.
// Of 12 entries with 3 reached and 2 not reached, the dialog names 7 as "offen". Declining ends
// the future without a file.
QFuture<void> DelegationImportScreen::exportResults()
{
    int reached = 0, notReached = 0, open = 0;
    for (int i = 0; i < model_->entryCount(); ++i) {
        if (model_->isReached(i))
            ++reached;
        else if (model_->isNotReached(i))
            ++notReached;
        else
            ++open;
    }
    const QString text = u"Aktueller Stand:\n• "_s + QString::number(reached) + u" erreicht\n• "_s
        + QString::number(notReached) + u" nicht erreicht\n• "_s + QString::number(open) + u" offen\n\n"_s
        + u"Eine JSON-Datei mit allen Markierungen wird erstellt und kann per WhatsApp, Mail o.ä. zurückgesendet werden."_s;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto done = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    connect(this, &QObject::destroyed, [done] { done(); });
    ConfirmDialog::ask(this, u"Ergebnis zurücksenden"_s, text, u"Abbrechen"_s, u"Exportieren"_s)
        .then(uiContext(), whileAlive(this, [this, done](bool yes) {
            if (!yes) {
                done();
                return;
            }
            try {
                // One point in time serves both the content and the file name, so the two dates
                // agree even around midnight.
                const QDateTime now = QDateTime::currentDateTime();
                // list() is read after the confirmation, so the file holds the marks as they are
                // at that moment.
                const QByteArray bytes = DelegationExportService::buildResultJson(list(), now);
                whenDone(
                    FileShareUtils::saveOrShare(this, bytes, DelegationExportService::resultFileName(delegateName_, now.date())),
                    this, [done](bool) { done(); },
                    [this, done](const QString& m) {
                        SnackBarUtils::showErrorSnackBar(this, u"Fehler beim Export: "_s + m);
                        done();
                    });
            } catch (const std::exception& e) {
                SnackBarUtils::showErrorSnackBar(this, u"Fehler beim Export: "_s + errorText(e));
                done();
            }
        }));
    return promise->future();
}

// What one transfer gathers on its way through the dialogs and database calls. Each callback holds
// the shared pointer, so the run lives as long as a step is pending.
struct TransferRun {
    QList<ImportedMember> entries;
    // Read once at the start, so the whole run works on the same data mode even if the active one
    // changes meanwhile.
    QString mode;
    bool createMissing = true;
    qint64 delegateId = 0;
    // The call records found before the transfer; transferStep() looks here for conflicts.
    PhoneCallRecordsByMember stored;
    // Answers by member number, true to keep the stored record. Entries that raised no question
    // have no key here.
    QHash<QString, bool> keepExisting;
    // Empty until an answer is given for all; from then on it settles each further conflict
    // without a dialog.
    std::optional<bool> forAll;
    // Position of the entry being decided. It stands still while its dialog is open, so the
    // callback finds the same entry again.
    int next = 0;
    std::shared_ptr<QPromise<void>> done = std::make_shared<QPromise<void>>();

    // May be called more than once, which happens when the screen is destroyed after the run has
    // ended.
    void finish()
    {
        if (!done->future().isFinished())
            done->finish();
    }
};

// Collects everything the transfer needs, one step after the other: known members, the
// confirmation, the delegate's id, the stored call records. transferStep() then settles the
// conflicts and runTransfer() writes.
QFuture<void> DelegationImportScreen::transferToMainList()
{
    auto run = std::make_shared<TransferRun>();
    run->done->start();
    connect(this, &QObject::destroyed, [run] { run->finish(); });
    // The run works on its own list, so marks set later do not change what is being transferred.
    run->entries = DelegationTransferService::entriesToTransfer(model_->entries());
    if (run->entries.isEmpty()) {
        SnackBarUtils::showWarningSnackBar(this, u"Keine Einträge zum Übernehmen."_s);
        run->finish();
        return run->done->future();
    }
    // Used until the confirmation dialog; once the user has agreed, fail names the transfer itself
    // as what went wrong.
    const auto failBefore = [this, run](const QString& m) {
        SnackBarUtils::showErrorSnackBar(this, u"Fehler: "_s + m);
        run->finish();
    };
    const auto fail = [this, run](const QString& m) {
        SnackBarUtils::showErrorSnackBar(this, u"Fehler beim Übernehmen: "_s + m);
        run->finish();
    };
    try {
        run->mode = dataMode();
        const std::shared_ptr<AppDatabase> db = container_.read(databaseProvider);
        const auto transfer = std::make_shared<DelegationTransferService>(db);
        const std::shared_ptr<DelegateService> delegates = container_.read(delegateServiceProvider);
        const std::shared_ptr<PhoneListService> phone = container_.read(phoneListServiceProvider);
        whenDone(
            transfer->knownMemberIds(run->mode), this,
            [=, this](const QSet<QString>& known) {
                int marked = 0, missing = 0;
                for (const ImportedMember& e : run->entries) {
                    marked += e.isMarked() ? 1 : 0;
                    // Each entry of the run needs a member number, since it is dereferenced
                    // without a check here and in transferStep().
                    missing += known.contains(*e.memberId) ? 0 : 1;
                }
                TransferConfirmDialog::ask(this, int(run->entries.size()), marked, missing)
                    .then(uiContext(), whileAlive(this, [=, this](std::optional<bool> createMissing) {
                        // No value means the dialog was cancelled. A value of false still goes on,
                        // just without creating the missing members.
                        if (!createMissing) {
                            run->finish();
                            return;
                        }
                        run->createMissing = *createMissing;
                        // Trimmed as in openPicked(), so both look for the same delegate. A list
                        // without a name is booked under "Import".
                        QString name = delegateName_.value_or(QString()).trimmed();
                        if (name.isEmpty())
                            name = u"Import"_s;
                        whenDone(
                            delegates->findOrCreateByName(name, run->mode), this,
                            [=, this](qint64 id) {
                                run->delegateId = id;
                                whenDone(
                                    phone->getAllCallRecordsGrouped(run->mode), this,
                                    [=, this](const PhoneCallRecordsByMember& stored) {
                                        run->stored = stored;
                                        transferStep(run);
                                    },
                                    fail);
                            },
                            fail);
                    }));
            },
            failBefore);
    } catch (const std::exception& e) {
        failBefore(errorText(e));
    }
    return run->done->future();
}

// Walks through the entries until one needs an answer, opens a dialog for it and returns; the
// answer calls this method again. So at most one dialog of a run is open, and writing starts after
// the last conflict. If B, C and D conflict and B is answered "keep" for all, C and D are set to
// keep without a dialog.
void DelegationImportScreen::transferStep(const std::shared_ptr<TransferRun>& run)
{
    while (run->next < run->entries.size()) {
        const ImportedMember& e = run->entries[run->next];
        const auto stored = run->stored.constFind(*e.memberId);
        // There is a conflict only if the entry has a mark and the member has a stored record. The
        // check for an empty list also makes first() below valid.
        if (!e.isMarked() || stored == run->stored.cend() || stored->isEmpty()) {
            ++run->next;
            continue;
        }
        if (run->forAll) {
            run->keepExisting.insert(*e.memberId, *run->forAll);
            ++run->next;
            continue;
        }
        ConflictDialog::ask(this, e, stored->first())
            .then(uiContext(), whileAlive(this, [this, run](std::optional<ConflictDialog::Choice> choice) {
                if (!choice) {
                    run->finish(); // closed without a choice: nothing is written
                    return;
                }
                // Taken from the run again, as the loop's reference ended with the return below.
                const QString id = *run->entries[run->next].memberId;
                run->keepExisting.insert(id, choice->keepExisting);
                // The answer counts for its own entry in any case; this line extends it to the
                // conflicts that follow, not to those answered before.
                if (choice->applyAll)
                    run->forAll = choice->keepExisting;
                ++run->next;
                transferStep(run);
            }));
        return;
    }
    runTransfer(run);
}

// Hands the gathered decisions to the service and reports its counts. It must not be called before
// delegateId and the answers are complete.
void DelegationImportScreen::runTransfer(const std::shared_ptr<TransferRun>& run)
{
    try {
        const DelegationTransferService transfer(container_.read(databaseProvider));
        whenDone(
            transfer.transfer(run->entries, run->delegateId, run->mode, run->createMissing, run->keepExisting), this,
            [this, run](const DelegationTransferCounts& counts) {
                // These views show data that the transfer changes, so they are reloaded once it
                // has succeeded. The member list follows only if members were created.
                container_.refresh(phoneCallRecordsProvider);
                container_.refresh(phoneListEntriesProvider);
                container_.refresh(delegateMemberCountsProvider);
                container_.refresh(delegatesProvider);
                if (counts.created > 0)
                    container_.refresh(allMembersProvider);
                SnackBarUtils::showSuccessSnackBar(this, DelegationTransferService::successMessage(counts));
                run->finish();
            },
            [this, run](const QString& m) {
                SnackBarUtils::showErrorSnackBar(this, u"Fehler beim Übernehmen: "_s + m);
                run->finish();
            });
    } catch (const std::exception& e) {
        SnackBarUtils::showErrorSnackBar(this, u"Fehler beim Übernehmen: "_s + errorText(e));
        run->finish();
    }
}

} // namespace velun
