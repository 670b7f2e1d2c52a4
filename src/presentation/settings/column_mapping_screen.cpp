/*
 * Lets the user edit which column header of an import file belongs to each field, in four sections
 * with a mapping of their own. The constructor puts up a loading page, and load() fetches the
 * mappings and the last headers one by one before showLoaded() builds the cards. From there each
 * section's working mapping is the state that counts: typing, picking a header and resetting write
 * to it, and save() stores all four. Fields and working must change together, because save() never
 * reads the fields. Saving and resetting are refused while loading_ is set.
 */
#include "presentation/settings/column_mapping_screen.h"

#include "core/errors/app_exception.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/expansion_tile.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/retire_widgets.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/import_service_providers.h"
#include "presentation/settings/widgets/header_picker_dialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {
const QColor kDarkGrey(0x61, 0x61, 0x61);
const QColor kLightGrey(0xBD, 0xBD, 0xBD);
const QColor kRequiredRed(0xD3, 0x2F, 0x2F);
} // namespace

using Kind = ColumnMappingService::Kind;

// One import format: its fixed description, the mapping being edited and the widgets of its card.
// Each section is allocated on its own and stays put for the life of the screen, so callbacks may
// hold a pointer to it.
struct ColumnMappingScreen::Section {
    Section(QString key, QString title, QString label, Kind kind, Symbol symbol, QColor colour,
            const FieldLabels& labels)
        : key(std::move(key)), title(std::move(title)), label(std::move(label)), kind(kind), symbol(symbol),
          colour(std::move(colour)), labels(labels)
    {
    }

    // Looked up by find() and also the object name of the tile, so it must differ between
    // sections.
    QString key;
    QString title;
    QString label; // how messages and the reset question name it
    Kind kind;
    Symbol symbol;
    QColor colour;
    // Only a reference is kept, so the map passed in must outlive the section; a temporary would
    // dangle.
    const FieldLabels& labels;
    bool expanded = false;

    ColumnMapping working;
    // Choices for the header picker; may be empty, which only dims the arrow.
    QStringList lastHeaders;
    QList<QPair<QString, QLineEdit*>> edits; // one per field key, in mapping order
    // Filled side by side with edits; both point into the current rows and are refilled when those
    // are rebuilt.
    QList<QPair<QString, QAction*>> pickers;
    // The widgets stay null until showLoaded() has run, so sectionTile() and resetButton() return
    // null before that.
    ExpansionTile* tile = nullptr;
    QWidget* rows = nullptr;
    QPushButton* reset = nullptr;
};

ColumnMappingScreen::ColumnMappingScreen(ProviderContainer& container, const QString& section, QWidget* parent)
    : QWidget(parent), container_(container)
{
    sections_[0].reset(new Section(QStringLiteral("stammdaten"), QStringLiteral("CSV Stammdaten"),
                                   QStringLiteral("CSV Stammdaten"), Kind::Stammdaten, Symbol::People,
                                   QColor(0x4C, 0xAF, 0x50), ColumnMappingService::stammdatenFieldLabels()));
    sections_[1].reset(new Section(QStringLiteral("bewegungen"), QStringLiteral("CSV Bewegungen"),
                                   QStringLiteral("CSV Bewegungen"), Kind::Bewegungen, Symbol::SwapHoriz,
                                   QColor(0xFF, 0x98, 0x00), ColumnMappingService::bewegungenFieldLabels()));
    sections_[2].reset(new Section(QStringLiteral("xlsx"), QStringLiteral("XLSX Daten"), QStringLiteral("XLSX Daten"),
                                   Kind::Xlsx, Symbol::Table, QColor(0x9C, 0x27, 0xB0),
                                   ColumnMappingService::stammdatenFieldLabels()));
    sections_[3].reset(new Section(QStringLiteral("lf"), QStringLiteral("WB XLSX Daten (Wahlbetrieb)"),
                                   QStringLiteral("WB XLSX Daten"), Kind::Lf, Symbol::Ballot,
                                   QColor(0x00, 0x96, 0x88), ColumnMappingService::listenfuehrerFieldLabels()));
    // Opens the section the caller named; an unknown or empty name leaves all four closed.
    for (auto& s : sections_)
        s->expanded = s->key == section;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Import-Spalten"), this);
    save_ = new QToolButton(bar_);
    save_->setObjectName(QStringLiteral("save"));
    save_->setIcon(symbolIcon(Symbol::Save, AppTheme::current().appBarForeground));
    save_->setIconSize(QSize(24, 24));
    save_->setToolTip(QStringLiteral("Speichern"));
    save_->setAccessibleName(QStringLiteral("Speichern"));
    save_->setAutoRaise(true);
    save_->hide();
    connect(save_, &QToolButton::clicked, this, &ColumnMappingScreen::save);
    bar_->addActionWidget(save_);
    column->addWidget(bar_);

    pages_ = new QStackedWidget(this);
    auto* loading = new QWidget(pages_);
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addWidget(new CircularProgressIndicator(loading), 0, Qt::AlignCenter);
    // The first page added becomes the current one, so the spinner shows until another page is
    // chosen.
    pages_->addWidget(loading);
    column->addWidget(pages_, 1);

    // Getting the service may throw. The error then takes the place of the list, and load(), which
    // needs service_, is skipped.
    try {
        service_ = container_.read(columnMappingServiceProvider);
    } catch (...) {
        showLoadError(errorText(std::current_exception()));
        return;
    }
    load();
}

// Defaulted here and not in the class body because deleting the sections needs the complete
// Section type.
ColumnMappingScreen::~ColumnMappingScreen() = default;

ColumnMappingScreen::Section* ColumnMappingScreen::find(const QString& key) const
{
    for (const auto& s : sections_) {
        if (s->key == key)
            return s.get();
    }
    return nullptr;
}

void ColumnMappingScreen::load()
{
    // The four mappings, then the four header rows, one after the other. A failure ends the
    // loading with its message.
    struct Loader : std::enable_shared_from_this<Loader> {
        ColumnMappingScreen* screen;
        // 0 to 3 read the mappings, 4 to 7 the headers, 8 ends: step 5 reads the headers of
        // sections[1].
        int step = 0;
        void next()
        {
            // Each pending callback holds this pointer and so keeps the loader alive after load()
            // has returned; when the chain ends, or an error breaks it, the last reference goes.
            auto self = shared_from_this();
            auto& sections = screen->sections_;
            if (step < 4) {
                Section& s = *sections[step];
                whenDone(
                    screen->service_->getMapping(s.kind), screen,
                    [self, &s](const ColumnMapping& m) {
                        // s refers to a section owned by the screen, not to a local of next(), so
                        // it is still valid when the answer arrives later.
                        s.working = m;
                        ++self->step;
                        self->next();
                    },
                    [screen = screen](const QString& error) { screen->showLoadError(error); });
            } else if (step < 8) {
                Section& s = *sections[step - 4];
                whenDone(
                    screen->service_->getLastHeaders(s.kind), screen,
                    [self, &s](const QStringList& headers) {
                        s.lastHeaders = headers;
                        ++self->step;
                        self->next();
                    },
                    [screen = screen](const QString& error) { screen->showLoadError(error); });
            } else {
                screen->showLoaded();
            }
        }
    };
    auto loader = std::make_shared<Loader>();
    loader->screen = this;
    loader->next();
}

// Adds the message as a page of its own. It does not clear loading_, so save() and resetSection()
// go on refusing.
void ColumnMappingScreen::showLoadError(const QString& error)
{
    loadError_ = new QLabel(QStringLiteral("Fehler: ") + error, pages_);
    // Error text can contain characters that look like markup; plain text shows them as they are.
    loadError_->setTextFormat(Qt::PlainText);
    loadError_->setWordWrap(true);
    loadError_->setAlignment(Qt::AlignCenter);
    loadError_->setContentsMargins(24, 24, 24, 24);
    pages_->addWidget(loadError_);
    pages_->setCurrentWidget(loadError_);
}

void ColumnMappingScreen::showLoaded()
{
    auto* scroll = new QScrollArea(pages_);
    scroll->setObjectName(QStringLiteral("list"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(16, 16, 16, 16);
    list_->setSpacing(12);

    auto* info = new QFrame(content);
    info->setObjectName(QStringLiteral("infoCard"));
    // The #infoCard selector limits the rule to this frame: QLabel is a QFrame too, so the icon
    // and the text would otherwise take on the background and corners.
    info->setStyleSheet(QStringLiteral("QFrame#infoCard { background-color: %1; border-radius: 12px; }").arg(AppTheme::current().tint(QColor(0xE3F2FD)).name()));
    auto* infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(16, 16, 16, 16);
    infoRow->setSpacing(12);
    auto* infoIcon = new QLabel(info);
    infoIcon->setPixmap(symbolIcon(Symbol::Info, QColor(0x19, 0x76, 0xD2)).pixmap(24, 24));
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    auto* infoText = new QLabel(QStringLiteral("Hier können Sie die Spaltenüberschriften für den CSV/XLSX-Import "
                                               "anpassen. Ändern Sie die Werte, wenn sich die Spaltennamen in Ihren "
                                               "Dateien geändert haben."),
                                info);
    infoText->setTextFormat(Qt::PlainText);
    infoText->setWordWrap(true);
    infoText->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().ink(QColor(0x0D47A1)).name()));
    infoRow->addWidget(infoText, 1);
    list_->addWidget(info);

    for (auto& sp : sections_) {
        Section& s = *sp;
        auto* card = new QFrame(content);
        card->setProperty("variant", QStringLiteral("card"));
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(0, 0, 0, 0);
        s.tile = new ExpansionTile(symbolIcon(s.symbol, s.colour), s.title, s.expanded, card);
        s.tile->setObjectName(s.key);
        cardColumn->addWidget(s.tile);
        // An empty box that holds the place above the reset button; buildRows() below needs it in
        // the layout to swap it for the real rows.
        s.rows = new QWidget(s.tile->body());
        s.tile->bodyLayout()->addWidget(s.rows);
        s.reset = new QPushButton(symbolIcon(Symbol::Restore, AppTheme::current().primary),
                                  QStringLiteral("Auf Standard zurücksetzen"), s.tile->body());
        s.reset->setProperty("variant", QStringLiteral("outlined"));
        s.tile->bodyLayout()->addWidget(s.reset, 0, Qt::AlignLeft);
        const QString key = s.key;
        connect(s.reset, &QPushButton::clicked, this, [this, key] { resetSection(key); });
        buildRows(s);
        list_->addWidget(card);
    }
    list_->addStretch(1);
    scroll->setWidget(content);
    pages_->addWidget(scroll);
    pages_->setCurrentWidget(scroll);
    loading_ = false;
}

void ColumnMappingScreen::buildRows(Section& s)
{
    // A new box of rows replaces the old one whole (a reset may change the fields).
    QWidget* old = s.rows;
    s.rows = new QWidget(s.tile->body());
    replaceAndRetire(s.tile->bodyLayout(), old, s.rows);
    // Both lists point into the box just retired; without clearing them fieldEdit() would find the
    // old line edits first.
    s.edits.clear();
    s.pickers.clear();

    auto* grid = new QVBoxLayout(s.rows);
    grid->setContentsMargins(0, 0, 0, 4);
    grid->setSpacing(8);
    // Light grey tells that there are no headers to pick from; the picker can still be opened.
    const QColor arrow = s.lastHeaders.isEmpty() ? kLightGrey : kDarkGrey;
    for (const auto& [field, header] : s.working) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        // Two fifths for the label (a red star before the required ones), three for the field.
        auto* labelBox = new QWidget(s.rows);
        auto* labelRow = new QHBoxLayout(labelBox);
        labelRow->setContentsMargins(0, 0, 0, 0);
        labelRow->setSpacing(4);
        if (ColumnMappingService::requiredFields().contains(field)) {
            auto* star = new QLabel(QStringLiteral("*"), labelBox);
            star->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(kRequiredRed.name()));
            labelRow->addWidget(star);
        }
        auto* label = new QLabel(s.labels.value(field, field), labelBox);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setToolTip(field);
        labelRow->addWidget(label, 1);
        // Ignored size hints make the stretch factors the whole rule for the widths.
        labelBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(labelBox, 2);

        auto* edit = new QLineEdit(header, s.rows);
        edit->setObjectName(field);
        edit->setPlaceholderText(QStringLiteral("Spaltenname"));
        edit->setAccessibleName(s.labels.value(field, field));
        edit->setMinimumHeight(36);
        QAction* pick = edit->addAction(symbolIcon(Symbol::ArrowDropDown, arrow), QLineEdit::TrailingPosition);
        pick->setToolTip(QStringLiteral("Spalte auswählen"));
        edit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // In a row 512 px wide, 12 go to the spacing and the other 500 are shared as 200 and 300.
        row->addWidget(edit, 3);
        grid->addLayout(row);

        Section* sp = &s;
        // The callbacks get a copy of the key, as a reference into working could go stale when a
        // reset replaces the mapping.
        const QString key = field;
        // textEdited comes from the user's editing only, not from setText(), so text set by the
        // program does not mark the screen as changed.
        connect(edit, &QLineEdit::textEdited, this, [this, sp, key](const QString& t) { applyEdit(*sp, key, t); });
        connect(pick, &QAction::triggered, this, [this, sp, key] { openPicker(*sp, key); });
        s.edits.append({field, edit});
        s.pickers.append({field, pick});
    }
    s.tile->setSubtitle(QString::number(s.working.size()) + QStringLiteral(" Felder"));
}

// Typing and picking both end here. The text is taken as it is, blank included, and goes to the
// service only with save().
void ColumnMappingScreen::applyEdit(Section& s, const QString& fieldKey, const QString& text)
{
    s.working.insert(fieldKey, text);
    setUnsaved(true);
}

void ColumnMappingScreen::openPicker(Section& s, const QString& fieldKey)
{
    QLineEdit* target = fieldEdit(s.key, fieldKey);
    if (!target)
        return;
    Section* sp = &s;
    // The dialog may answer after a reset has rebuilt the rows; QPointer turns null when the line
    // edit is deleted.
    QPointer<QLineEdit> guard(target);
    whenDone(
        HeaderPickerDialog::pick(this, s.lastHeaders, target->text()), this,
        [this, sp, fieldKey, guard](const std::optional<QString>& header) {
            // Without a chosen header, or with the field gone, working stays as it was.
            if (!header || !guard)
                return;
            guard->setText(*header);
            // setText() sends no textEdited, so working has to be updated by hand.
            applyEdit(*sp, fieldKey, *header);
        },
        [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
}

// One flag covers the whole screen. Flag and button change together here, so the save button
// follows whether edits are pending.
void ColumnMappingScreen::setUnsaved(bool unsaved)
{
    unsaved_ = unsaved;
    save_->setVisible(unsaved);
}

// Writes all four sections, changed or not, in the order of sections_.
void ColumnMappingScreen::save()
{
    if (loading_)
        return;
    // Written one after the other; a failure stops there and leaves the earlier ones written.
    struct Saver : std::enable_shared_from_this<Saver> {
        ColumnMappingScreen* screen;
        int step = 0;
        void next()
        {
            auto self = shared_from_this();
            // Reached only when all four writes went through. After a failure unsaved_ stays set
            // and the button visible, and pressing it again starts over with the first section.
            if (step == 4) {
                screen->setUnsaved(false);
                SnackBarUtils::showSuccessSnackBar(screen, QStringLiteral("Einstellungen gespeichert"));
                return;
            }
            const Section& s = *screen->sections_[step];
            whenDone(
                screen->service_->saveMapping(s.kind, s.working), screen,
                [self] {
                    ++self->step;
                    self->next();
                },
                [screen = screen](const QString& error) {
                    SnackBarUtils::showErrorSnackBar(screen, QStringLiteral("Fehler beim Speichern: ") + error);
                });
        }
    };
    auto saver = std::make_shared<Saver>();
    saver->screen = this;
    saver->next();
}

// Asks first, then has the service reset the mapping, and changes the screen only after that
// worked, so a failure leaves the fields as they were.
void ColumnMappingScreen::resetSection(const QString& key)
{
    Section* s = find(key);
    if (!s || loading_)
        return;
    const QString label = s->label;
    whenDone(
        ConfirmDialog::ask(this, QStringLiteral("Auf Standard zurücksetzen?"),
                           QStringLiteral("Die Spaltenzuordnung für ") + label +
                               QStringLiteral(" wird auf die Standardwerte zurückgesetzt."),
                           QStringLiteral("Abbrechen"), QStringLiteral("Zuruecksetzen")),
        this,
        [this, s, label](bool yes) {
            if (!yes)
                return;
            whenDone(
                service_->resetMapping(s->kind), this,
                [this, s, label] {
                    // The defaults must be in place before buildRows(), which reads working.
                    // unsaved_ is left alone, as other sections may hold edits.
                    s->working = ColumnMappingService::defaultMapping(s->kind);
                    buildRows(*s);
                    SnackBarUtils::showSuccessSnackBar(this, label + QStringLiteral(" auf Standard zurückgesetzt"));
                },
                [this](const QString& error) {
                    SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error);
                });
        },
        [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
}

ExpansionTile* ColumnMappingScreen::sectionTile(const QString& key) const
{
    Section* s = find(key);
    return s ? s->tile : nullptr;
}

// Returns a copy that includes unsaved edits; an unknown key gives an empty mapping.
ColumnMapping ColumnMappingScreen::workingMapping(const QString& key) const
{
    Section* s = find(key);
    return s ? s->working : ColumnMapping{};
}

// Returns null for unknown keys and before the rows are built. The pointer is good only until the
// section's next buildRows(), so look it up again instead of storing it.
QLineEdit* ColumnMappingScreen::fieldEdit(const QString& key, const QString& fieldKey) const
{
    if (Section* s = find(key)) {
        for (const auto& [field, edit] : s->edits) {
            if (field == fieldKey)
                return edit;
        }
    }
    return nullptr;
}

QAction* ColumnMappingScreen::pickerAction(const QString& key, const QString& fieldKey) const
{
    if (Section* s = find(key)) {
        for (const auto& [field, action] : s->pickers) {
            if (field == fieldKey)
                return action;
        }
    }
    return nullptr;
}

// Unlike the line edits, the button survives a reset, since buildRows() replaces only the rows.
QWidget* ColumnMappingScreen::resetButton(const QString& key) const
{
    Section* s = find(key);
    return s ? s->reset : nullptr;
}

} // namespace velun
