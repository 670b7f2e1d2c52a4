/*
 * Shows one kind of movement as a stack of pages: a permanent page with the card list, and a
 * temporary one for loading, error or empty. The kind picks the provider and the texts. Each
 * change of that provider runs rebuild, which reads its value, fills the model or creates a state
 * page, and then switches the stack. For group changes a hint above the list follows the settings
 * separately.
 */
#include "presentation/member/widgets/movement_list.h"

#include "core/theme/app_theme.h"

#include "core/widgets/empty_state.h"
#include "core/widgets/error_view.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/movement_providers.h"
#include "domain/providers/settings_provider.h"
#include "presentation/member/widgets/member_symbols.h"

#include <QLabel>
#include <QListView>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velun {

namespace {

// Holds plain pointers to string literals, which live as long as the program. The texts contain
// umlauts, so they are converted with fromUtf8 where they are used.
struct Texts {
    const char* title;
    const char* loading;
    const char* error;
    const char* emptyTitle;
    const char* emptyText;
};

Texts textsFor(MovementList::Kind kind)
{
    switch (kind) {
    case MovementList::Kind::Entries:
        return { "Neueintritte", "Lade Neueintritte...", "Fehler beim Laden der Neueintritte", "Keine zukünftigen Eintritte",
            "Es sind keine Neueintritte geplant." };
    case MovementList::Kind::OgChanges:
        return { "OG-Wechsel", "Lade OG-Wechsel...", "Fehler beim Laden der OG-Wechsel", "Keine OG-Wechsel",
            "Es sind keine Ortsgruppenwechsel vorhanden." };
    // Leaves the switch for the return below, so every path returns a value while the switch still
    // names each kind without a default.
    case MovementList::Kind::Exits:
        break;
    }
    return { "Austritte", "Lade Austritte...", "Fehler beim Laden der Austritte", "Keine Austritte",
        "Es sind keine Austritte vorhanden." };
}

} // namespace

MovementList::MovementList(
    ProviderContainer& container, Kind kind, MovementCard::ActionHandler onAction, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , kind_(kind)
{
    const Texts texts = textsFor(kind_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedWidget(this);
    column->addWidget(pages_);

    listPage_ = new QWidget(pages_);
    auto* listColumn = new QVBoxLayout(listPage_);
    listColumn->setContentsMargins(0, 8, 0, 0);
    listColumn->setSpacing(4);
    // hint_ is created for this kind only, so updateHint and hint() check the pointer first.
    if (kind_ == Kind::OgChanges) {
        hint_ = new QLabel(listPage_);
        hint_->setTextFormat(Qt::PlainText);
        hint_->setWordWrap(true);
        hint_->setObjectName(QStringLiteral("ogChangeHint"));
        hint_->setStyleSheet(QStringLiteral("QLabel#ogChangeHint { background: #E3F2FD; color: #0D47A1; "
                                            "border-radius: 8px; padding: 10px 12px; margin: 0 8px; }"));
        hint_->hide();
        listColumn->addWidget(hint_);
        container_.listen(settingsProvider, this, [this] { updateHint(); });
    }
    model_ = new MovementListModel(this);
    list_ = new MovementListView(model_, listPage_);
    list_->setAccessibleName(QString::fromUtf8(texts.title));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    // Cards differ in height and can be tall; scrolling by item would jump a whole card at a time.
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lays the items out again when the width changes, so that sizeHint is asked anew and wrapped
    // exit reasons get the right height.
    list_->setResizeMode(QListView::Adjust);
    list_->setMouseTracking(true);
    card_ = new MovementCard(model_, std::move(onAction), list_);
    list_->setCard(card_);
    listColumn->addWidget(list_, 1);
    pages_->addWidget(listPage_);

    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    // The key works only while the focus is inside this widget. With a window-wide context, two
    // such lists in one window could make it ambiguous.
    refreshKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refreshKey, &QShortcut::activated, this, [this] { refresh(); });

    container_.listen(cell(), this, [this] { rebuild(); });
    // Needs the stack, the list page and the model, so it has to stay behind their creation.
    rebuild();
    updateHint();
}

const FutureProvider<QList<MovementData>>& MovementList::cell() const
{
    switch (kind_) {
    case Kind::Entries:
        return entryMovementsProvider;
    case Kind::OgChanges:
        return ogChangeMovementsProvider;
    case Kind::Exits:
        break;
    }
    return exitMovementsProvider;
}

// Asks isHidden(), not isVisible(): the label still counts as shown while another page of the
// stack covers the list page.
QLabel* MovementList::hint() const
{
    return hint_ && !hint_->isHidden() ? hint_ : nullptr;
}

void MovementList::setAccent(const QColor& accent)
{
    card_->setAccent(accent);
    // The card's setter only stores the colour, so the view has to be told to repaint. Sizes do
    // not depend on the accent.
    list_->viewport()->update();
}

void MovementList::refresh()
{
    container_.refresh(cell());
}

void MovementList::rebuild()
{
    const Texts texts = textsFor(kind_);
    const AsyncValue<QList<MovementData>> rows = container_.read(cell());
    QWidget* next = nullptr;
    // The error is tested first and value() is read only once data is known to exist, so the order
    // of these branches matters.
    if (rows.hasError()) {
        state_ = QStringLiteral("error");
        next = new ErrorView(QString::fromUtf8(texts.error), [this] { refresh(); }, pages_);
    } else if (!rows.hasData()) {
        state_ = QStringLiteral("loading");
        next = new LoadingIndicator(QString::fromUtf8(texts.loading), pages_);
    } else if (rows.value().isEmpty()) {
        state_ = QStringLiteral("empty");
        const MemberSymbol symbol = kind_ == Kind::Entries ? MemberSymbol::PersonAdd : MemberSymbol::PersonRemove;
        next = kind_ == Kind::OgChanges
            ? new EmptyState(symbolIcon(Symbol::SwapHoriz, AppTheme::current().mutedText), QString::fromUtf8(texts.emptyTitle),
                  QString::fromUtf8(texts.emptyText), pages_)
            : new EmptyState(memberSymbolIcon(symbol, AppTheme::current().mutedText), QString::fromUtf8(texts.emptyTitle),
                  QString::fromUtf8(texts.emptyText), pages_);
    } else {
        state_ = QStringLiteral("list");
        // A reset makes the view lose its current row, so it is skipped when a notification brings
        // the same rows again.
        if (rows.value() != model_->movements())
            model_->setMovements(rows.value());
    }
    // Only the state pages are replaced; the list page stays.
    for (int i = pages_->count() - 1; i >= 0; --i) {
        QWidget* page = pages_->widget(i);
        if (page != listPage_) {
            pages_->removeWidget(page);
            // Deletion is deferred because the call may come from the error page's own retry
            // callback, which is still running then.
            page->deleteLater();
        }
    }
    if (next) {
        // Emptying the model keeps old cards from lingering behind a state page. When the same
        // rows come back after an error, they differ from the empty list and are filled in again.
        model_->setMovements({});
        pages_->addWidget(next);
        pages_->setCurrentWidget(next);
    } else {
        pages_->setCurrentWidget(listPage_);
    }
}

void MovementList::updateHint()
{
    if (!hint_)
        return;
    const AsyncValue<SettingsData> settings = container_.read(settingsProvider);
    // Loading or failed settings and a missing or empty group name all hide the hint. With "Nord"
    // it reads "Zeigt alle Wechsel von/zu: Nord"; the name is dereferenced only when show is true.
    const bool show = settings.hasData() && settings.value().ogName && !settings.value().ogName->isEmpty();
    hint_->setText(show ? QStringLiteral("Zeigt alle Wechsel von/zu: ") + *settings.value().ogName : QString());
    hint_->setVisible(show);
}

} // namespace velun
