/*
 * Builds the form for a custom field and writes it through the custom field service. Chips and
 * setters both end in type_ and view_, which confirm() reads together with the text fields.
 * Editing takes one write; adding may be followed by a second step that fills the new field from a
 * member column, mode by mode. The writes run asynchronously, with busy_ blocking a second
 * confirm() meanwhile, and a successful path ends in finish(), which refreshes the definitions
 * before the dialog closes.
 */
#include "presentation/member/widgets/custom_field_dialog.h"

#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/access/accessible_containers.h"
#include "core/access/accessible_interfaces.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/custom_field_providers.h"
#include "presentation/member/widgets/custom_field_type.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velun {

namespace {

// Plain text format keeps Qt from reading markup into the text. The label has no buddy, which is
// why the input fields set their accessible names themselves.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QLabel* note(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().onSurfaceVariant.name()));
    return label;
}

// Fills the field from the column for each mode in turn and adds up what was written.
QFuture<int> populateModes(std::shared_ptr<CustomFieldService> service, QStringList modes, qint64 id, QString column,
    int sum = 0)
{
    // The end of the recursion: the sum collected so far is the result, 0 if there was no mode to
    // begin with.
    if (modes.isEmpty())
        return QtFuture::makeReadyFuture(sum);
    // Taken out before the lambda copies the list, so the next call sees only the modes still to
    // do. For "og" and "lf" with 30 and 12 values written, the calls carry the sums 0, 30 and 42.
    const QString mode = modes.takeFirst();
    // The modes run one after the other. If one fails, the continuation is skipped and the error
    // reaches the caller's future; what earlier modes wrote stays written. unwrap() flattens the
    // future within a future that the recursive call produces.
    return onUiThread(service->populateFromMemberColumn(mode, id, column))
        .then([service, modes, id, column, sum](int written) {
            return populateModes(service, modes, id, column, sum + written);
        })
        .unwrap();
}

// The type's symbol in the colour of the chip's label, unchosen and chosen: the chosen chip is
// filled with the colour the symbol has on the others.
QIcon chipIcon(const QString& type)
{
    const ThemeData& theme = AppTheme::current();
    const QIcon off = customFieldTypeIcon(type, theme.primary), on = customFieldTypeIcon(type, theme.chipSecondaryLabel);
    QIcon icon;
    // On and Off follow the button's checked state, so the icon changes with the chip and needs no
    // code when it is toggled. Several sizes are added so that a fitting pixmap is at hand on
    // scaled screens.
    for (const int size : {16, 24, 32, 48}) {
        icon.addPixmap(off.pixmap(size, size), QIcon::Normal, QIcon::Off);
        icon.addPixmap(on.pixmap(size, size), QIcon::Normal, QIcon::On);
    }
    return icon;
}

// A caption and what it names, closer to each other than to the next pair: the dialog stays
// low enough for a 600-pixel screen.
QVBoxLayout* group(QVBoxLayout* column)
{
    auto* g = new QVBoxLayout;
    g->setSpacing(4);
    column->addLayout(g);
    return g;
}

} // namespace

// The key goes to the service as the column to copy from, the label is shown in the combo box and
// in the note below it. The list is built once, so the returned reference stays valid.
const QList<QPair<QString, QString>>& CustomFieldDialog::populateColumns()
{
    static const QList<QPair<QString, QString>> columns {
        {QStringLiteral("activity"), QStringLiteral("Berufsbezeichnung")},
        {QStringLiteral("company1"), QStringLiteral("Betrieb")},
        {QStringLiteral("location1"), QStringLiteral("Betriebsstandort")},
        {QStringLiteral("preferredLocation"), QStringLiteral("Bevorzugter Standort")},
        {QStringLiteral("workLocation"), QStringLiteral("Arbeitsort")},
        {QStringLiteral("contributionGroup"), QStringLiteral("Beitragsgruppe")},
        {QStringLiteral("salutation"), QStringLiteral("Briefanrede")},
        {QStringLiteral("ogName"), QStringLiteral("Ortsgruppe")},
        {QStringLiteral("state"), QStringLiteral("Bundesland")},
    };
    return columns;
}

// Without a definition the form starts as a text field for both views. The presence of definition_
// also decides later between update and create, so it must not change while the dialog lives.
CustomFieldDialog::CustomFieldDialog(ProviderContainer& container, std::optional<CustomFieldDefinitionData> definition,
    QWidget* messageContext, QWidget* parent)
    : QDialog(parent)
    , container_(container)
    , definition_(std::move(definition))
    , messageContext_(messageContext)
    , type_(definition_ ? definition_->fieldType : QStringLiteral("text"))
    , view_(definition_ ? definition_->mode : QStringLiteral("both"))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(440);
    auto* frame = addDialogFrame(this, definition_ ? QStringLiteral("Feld bearbeiten") : QStringLiteral("Feld hinzufügen"));
    // Heading and buttons stay in view; on a low window the fields between them scroll.
    auto* column = addScrollingBody(this, frame);

    auto* nameGroup = group(column);
    nameGroup->addWidget(caption(QStringLiteral("Feldname *"), this));
    name_ = new QLineEdit(definition_ ? definition_->fieldName : QString(), this);
    name_->setPlaceholderText(QStringLiteral("z.B. Schichtgruppe"));
    name_->setAccessibleName(QStringLiteral("Feldname *"));
    nameGroup->addWidget(name_);
    // Deferred to the event loop, after the constructor has finished. The field is the timer's
    // context, so nothing runs if the dialog is gone by then.
    QTimer::singleShot(0, name_, [n = name_] { n->setFocus(Qt::OtherFocusReason); });

    auto* typeGroup = group(column);
    typeGroup->addWidget(caption(QStringLiteral("Datentyp"), this));
    typeGroup_ = new QButtonGroup(this);
    QFrame* typePanel = captionedChoices(QStringLiteral("Datentyp"), this);
    auto* types = new QHBoxLayout(typePanel);
    types->setContentsMargins(0, 0, 0, 0);
    // These strings are the values handed to the service. A definition with some other type leaves
    // the chips unchecked, and saving keeps that type unless a chip is chosen.
    for (const char* t : {"text", "number", "date", "boolean"}) {
        const QString type = QString::fromLatin1(t);
        auto* c = chip(typeGroup_, customFieldTypeLabel(type), type, chipIcon(type));
        // A switch sends toggled from the chip going off as well as from the one going on; only
        // the latter carries the new value.
        connect(c, &QPushButton::toggled, this, [this, type](bool on) {
            if (on)
                setFieldType(type);
        });
        types->addWidget(c);
    }
    types->addStretch(1);
    typeGroup->addWidget(typePanel);

    auto* viewGroup = group(column);
    viewGroup->addWidget(caption(QStringLiteral("Ansicht"), this));
    viewGroup_ = new QButtonGroup(this);
    QFrame* viewPanel = captionedChoices(QStringLiteral("Ansicht"), this);
    auto* views = new QHBoxLayout(viewPanel);
    views->setContentsMargins(0, 0, 0, 0);
    for (const char* v : {"both", "og", "lf"}) {
        const QString view = QString::fromLatin1(v);
        auto* c = chip(viewGroup_, customFieldViewLabel(view), view, QIcon());
        connect(c, &QPushButton::toggled, this, [this, view](bool on) {
            if (on)
                setView(view);
        });
        views->addWidget(c);
    }
    views->addStretch(1);
    viewGroup->addWidget(viewPanel);

    auto* importGroup = group(column);
    importGroup->addWidget(caption(QStringLiteral("Import-Spaltenname (optional)"), this));
    importColumn_ = new QLineEdit(definition_ ? definition_->importColumnName.value_or(QString()) : QString(), this);
    importColumn_->setAccessibleName(QStringLiteral("Import-Spaltenname (optional)"));
    importColumn_->setClearButtonEnabled(true);
    importGroup->addWidget(importColumn_);
    importGroup->addWidget(note(QStringLiteral("Spaltenname in Excel/CSV"), this));

    // Filling from a column is offered for new fields only. When editing, populate_ and
    // populateNote_ stay null, so code that uses them has to be reached only without a definition.
    if (!definition_) {
        auto* line = new QFrame(this);
        line->setProperty("variant", QStringLiteral("divider"));
        column->addWidget(line);
        auto* populateGroup = group(column);
        auto* heading = new QHBoxLayout;
        auto* icon = new QLabel(this);
        icon->setPixmap(symbolIcon(Symbol::Download, AppTheme::current().primary).pixmap(20, 20));
        heading->addWidget(icon);
        heading->addWidget(caption(QStringLiteral("Werte aus vorhandenen Daten übernehmen"), this), 1);
        populateGroup->addLayout(heading);
        populateGroup->addWidget(
            note(QStringLiteral("Optional: Spalte wählen um alle Mitgliederwerte beim Erstellen zu übernehmen."), this));
        populate_ = new QComboBox(this);
        populate_->setAccessibleName(QStringLiteral("Aus Spalte befüllen"));
        populate_->setToolTip(QStringLiteral("Aus Spalte befüllen"));
        // Must stay the first entry: updatePopulateNote() takes index 0 for "no column", and
        // confirm() relies on its empty data.
        populate_->addItem(QStringLiteral("— Nicht befüllen —"), QString());
        for (const auto& [key, label] : populateColumns())
            populate_->addItem(label, key);
        populateGroup->addSpacing(4);
        populateGroup->addWidget(caption(QStringLiteral("Aus Spalte befüllen"), this));
        populateGroup->addWidget(populate_);
        populateNote_ = note(QString(), this);
        populateNote_->setVisible(false);
        populateGroup->addWidget(populateNote_);
        connect(populate_, &QComboBox::currentIndexChanged, this, [this] { updatePopulateNote(); });
    }

    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    confirm_ = buttons->addButton(
        definition_ ? QStringLiteral("Speichern") : QStringLiteral("Hinzufügen"), QDialogButtonBox::AcceptRole);
    confirm_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, [this] { confirm(); });
    frame->addWidget(buttons);
    // The chips are first checked here, when both groups exist: checking one emits toggled, which
    // comes back to updateChips(), and that walks both groups.
    updateChips();
}

// The note under the combo box comes and goes and so changes the height. The dialog is then placed
// anew in its parent window; before it is visible, showEvent() takes care of that.
bool CustomFieldDialog::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    // The layout has taken a shown or hidden note into account by now.
    if (event->type() == QEvent::LayoutRequest && isVisible())
        placeInParentWindow(this);
    return handled;
}

void CustomFieldDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placeInParentWindow(this);
}

QPushButton* CustomFieldDialog::chip(QButtonGroup* group, const QString& label, const QString& value, const QIcon& icon)
{
    auto* b = new QPushButton(icon, label, this);
    b->setProperty("variant", QStringLiteral("chip"));
    b->setProperty("value", value);
    b->setCheckable(true);
    // Push buttons in a dialog are auto-default, so Enter on a focused chip would press the chip
    // instead of the confirm button.
    b->setAutoDefault(false);
    group->addButton(b);
    if (group->exclusive())
        exposeAsRadioButton(b);
    return b;
}

void CustomFieldDialog::setFieldType(const QString& type)
{
    type_ = type;
    updateChips();
}

void CustomFieldDialog::setView(const QString& view)
{
    view_ = view;
    updateChips();
}

// Brings the chips in line with type_ and view_. An exclusive group refuses to uncheck its checked
// button, so going from "text" to "date" changes nothing at "text"; checking "date" then releases
// it. That emits toggled and calls this method again, but by then the states match and no further
// signal follows.
void CustomFieldDialog::updateChips()
{
    for (auto* b : typeGroup_->buttons())
        b->setChecked(b->property("value").toString() == type_);
    for (auto* b : viewGroup_->buttons())
        b->setChecked(b->property("value").toString() == view_);
}

void CustomFieldDialog::updatePopulateNote()
{
    const bool chosen = populate_->currentIndex() > 0;
    populateNote_->setVisible(chosen);
    if (chosen)
        populateNote_->setText(QStringLiteral("Die \"%1\"-Werte aller Mitglieder werden beim Erstellen kopiert.")
                                   .arg(populate_->currentText()));
}

// A blank name does nothing and leaves the dialog open. busy_ is set back only by the failed
// handler; after success the dialog closes, so it stays set.
void CustomFieldDialog::confirm()
{
    const QString name = name_->text().trimmed();
    if (name.isEmpty() || busy_)
        return;
    const QString importText = importColumn_->text().trimmed();
    // Blank input counts as no import column, not as a column with an empty name.
    const std::optional<QString> importColumn = importText.isEmpty() ? std::nullopt : std::optional<QString>(importText);
    auto service = container_.read(customFieldServiceProvider);
    QPointer<CustomFieldDialog> self(this);
    busy_ = true;
    // Used for a failed update and a failed create. In both cases no field was made by this
    // attempt, so confirming again is allowed.
    const auto failed = [self](const QString& error) {
        if (!self)
            return;
        self->busy_ = false;
        // The dialog stays open with everything typed.
        SnackBarUtils::showErrorSnackBar(self, QStringLiteral("Fehler: ") + error);
    };

    if (definition_) {
        CustomFieldDefinitionUpdate update;
        update.fieldName = name;
        update.fieldType = type_;
        update.mode = view_;
        update.importColumnName = importColumn;
        // An unset importColumnName alone does not say whether the column is to be removed; the
        // flag states that the user emptied the field.
        update.clearImportColumnName = !importColumn.has_value();
        whenDone(service->updateFieldDefinition(definition_->id, update), this, [this] { finish(); }, failed);
        return;
    }

    const QString populateKey = populate_->currentData().toString();
    // Copied now, because the chips can still be used while the field is being created; the
    // filling has to match the mode it was created with.
    const QString view = view_;
    whenDone(
        service->createFieldDefinition(name, type_, importColumn, view), this,
        [this, service, populateKey, view](const CustomFieldDefinitionData& created) {
            // Kept before the filling starts, so the id is available even if that step fails.
            createdId_ = created.id;
            if (populateKey.isEmpty()) {
                finish();
                return;
            }
            // "both" is a setting of the field, while the values are filled per mode, so it
            // becomes two runs.
            const QStringList modes = view == u"both" ? QStringList {QStringLiteral("og"), QStringLiteral("lf")}
                                                      : QStringList {view};
            whenDone(
                populateModes(service, modes, created.id, populateKey), this,
                [this](int sum) {
                    refreshAllCustomFieldValues(container_);
                    // The count is reported only if something was written and the dialog is still
                    // open. The message goes to messageContext_, because this dialog closes right
                    // after; the dialog itself stands in if that widget no longer exists.
                    if (sum > 0 && isVisible()) {
                        if (auto* host = SnackBarHost::forContext(messageContext_ ? messageContext_.data() : this)) {
                            SnackBarRequest request;
                            request.text = QStringLiteral("%1 Werte übernommen.").arg(sum);
                            request.background = QColor(0x00, 0x96, 0x88);
                            host->enqueue(std::move(request));
                        }
                    }
                    finish();
                },
                // The field exists already; a second "Hinzufügen" would make another one.
                [this](const QString& error) {
                    refreshAllCustomFieldValues(container_); // one mode may have been filled
                    SnackBarUtils::showErrorSnackBar(
                        messageContext_ ? messageContext_.data() : this, QStringLiteral("Fehler: ") + error);
                    finish();
                });
        },
        failed);
}

// Invalidated before accept(), so that whoever reacts to the closing reads fresh definitions.
// WA_DeleteOnClose then disposes of the dialog, so nothing should use it afterwards.
void CustomFieldDialog::finish()
{
    container_.invalidate(customFieldDefinitionsProvider);
    accept();
}

} // namespace velun
