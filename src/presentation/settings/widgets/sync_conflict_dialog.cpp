/*
 * Shows the names that stand on only one side of a sync conflict and turns a click on one of three
 * buttons into a SyncStrategy. The constructor lays out a fixed title and intro, a scrolling list
 * with a block for each role that differs, and the buttons below. A click stores its strategy in
 * choice_ before it accepts the dialog, and showSyncConflictDialog reads that value for its
 * future.
 */
#include "presentation/settings/widgets/sync_conflict_dialog.h"

#include "core/widgets/dialog_future.h"
#include "core/widgets/symbol_icon.h"
#include "presentation/offices/widgets/office_symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor kOrange(0xF5, 0x7C, 0x00);
const QColor kBlue(0x19, 0x76, 0xD2);
const QColor kGrey(0x61, 0x61, 0x61);
constexpr int kSymbolSize = 18;

// Plain text format shows names as they are: one containing "<b>" appears with the tag instead of
// turning bold.
QLabel* plain(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

// Builds one row of icon and text. The label takes all the spare width, so the icon stays at the
// left and long text wraps beside it.
QWidget* heading(const QIcon& icon, const QString& text, const QColor& colour, bool bold, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 0);
    auto* symbol = new QLabel(row);
    symbol->setPixmap(icon.pixmap(kSymbolSize, kSymbolSize));
    h->addWidget(symbol);
    auto* label = plain(text, row);
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
    // A default QColor() is invalid and leaves the label in the theme's text colour, as for the
    // title and the role names.
    if (colour.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    h->addWidget(label, 1);
    return row;
}

} // namespace

SyncConflictDialog::SyncConflictDialog(const SyncConflict& conflict, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Sync-Konflikt erkannt"));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    auto* title = heading(symbolIcon(Symbol::Warning, kOrange), QStringLiteral("Sync-Konflikt erkannt"), QColor(), true, this);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    // Below the title's text, inside the dialog's margins, and not scrolled with the lists.
    auto* intro = plain(QStringLiteral("Die Cloud-Datei enthält andere Daten als dieses Gerät."), this);
    intro->setObjectName(QStringLiteral("intro"));
    intro->setStyleSheet(QStringLiteral("color: %1;").arg(kGrey.name()));
    // Icon width plus the title row's own spacing: with a spacing of 6 the intro starts 18 + 6 =
    // 24 pixels in, right under the title's first letter.
    intro->setContentsMargins(kSymbolSize + title->layout()->spacing(), 0, 0, 0);
    column->addWidget(intro);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Without a horizontal bar the content keeps to the visible width, and long names wrap.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    // The rows hold references to the lists inside `conflict`, which is fine only because this
    // table does not outlive the constructor.
    const struct {
        const char* name;
        Symbol icon;
        const QStringList& local;
        const QStringList& file;
    } roles[] = {
        { "Vorstand", Symbol::People, conflict.boardLocalOnly, conflict.boardFileOnly },
        { "Kassenprüfer", Symbol::Assignment, conflict.auditorsLocalOnly, conflict.auditorsFileOnly },
        { "Streikleiter", Symbol::Flag, conflict.strikeLeadersLocalOnly, conflict.strikeLeadersFileOnly },
    };
    for (const auto& role : roles) {
        // A role without differences gets no heading at all.
        if (role.local.isEmpty() && role.file.isEmpty())
            continue;
        rows->addSpacing(8);
        rows->addWidget(heading(symbolIcon(role.icon, kGrey), QString::fromUtf8(role.name), QColor(), true, content));
        // Captures by reference and is called at once in the same pass; it must not be kept for
        // later. An empty list leaves out its heading too.
        const auto names = [&](const QStringList& list, const QIcon& icon, const QString& label, const QColor& colour) {
            if (list.isEmpty())
                return;
            rows->addWidget(heading(icon, label, colour, false, content));
            for (const QString& name : list) {
                auto* line = plain(QStringLiteral("• ") + name, content);
                line->setContentsMargins(26, 0, 0, 0);
                rows->addWidget(line);
            }
        };
        names(role.local, officeSymbolIcon(OfficeSymbol::Smartphone, kBlue), QStringLiteral("Nur auf diesem Gerät"), kBlue);
        names(role.file, symbolIcon(Symbol::Download, kOrange), QStringLiteral("Nur in der Cloud-Datei"), kOrange);
    }
    // Keeps a short list at the top when the scroll area is taller than its rows.
    rows->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    const auto action = [this, column](const QIcon& icon, const QString& text, SyncStrategy strategy, bool main) {
        auto* b = new QPushButton(icon, text, this);
        // Push buttons in a QDialog are auto-default, so a stray Enter could otherwise choose a
        // strategy.
        b->setAutoDefault(false);
        if (!main)
            b->setProperty("variant", QStringLiteral("outlined"));
        // The strategy is captured by value, as `action` has long returned when the click comes.
        // choice_ must be set before accept(), because accept() ends the dialog and its result is
        // read from choice_.
        connect(b, &QPushButton::clicked, this, [this, strategy] {
            choice_ = strategy;
            accept();
        });
        column->addWidget(b);
        return b;
    };
    union_ = action(symbolIcon(Symbol::SwapHoriz, Qt::white), QStringLiteral("Zusammenführen"), SyncStrategy::union_, true);
    useFile_ = action(symbolIcon(Symbol::Download, kGrey), QStringLiteral("Datei verwenden"), SyncStrategy::useFile, false);
    keepLocal_ = action(officeSymbolIcon(OfficeSymbol::Smartphone, kGrey), QStringLiteral("Lokal behalten"), SyncStrategy::keepLocal, false);
}

// Gives nullptr for a value that matches none of the cases.
QPushButton* SyncConflictDialog::button(SyncStrategy strategy) const
{
    switch (strategy) {
    case SyncStrategy::union_: return union_;
    case SyncStrategy::useFile: return useFile_;
    case SyncStrategy::keepLocal: return keepLocal_;
    }
    return nullptr;
}

// The result code is ignored: accept() gives the same code for all three buttons, so only choice_
// tells them apart.
QFuture<std::optional<SyncStrategy>> showSyncConflictDialog(QWidget* context, const SyncConflict& conflict)
{
    auto* dialog = new SyncConflictDialog(conflict, context);
    return dialogFuture<std::optional<SyncStrategy>>(
        dialog, [dialog](int) { return dialog->choice(); }, std::nullopt);
}

} // namespace velun
