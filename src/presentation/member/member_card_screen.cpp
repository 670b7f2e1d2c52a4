/*
 * Shows one member's data as a scrolling page of header, sections and action buttons. The member
 * is handed over once at construction, while view mode, settings and custom field definitions come
 * from providers whose changes call rebuild(). That method replaces the header and the body as a
 * whole; the change banner sits between them and survives. Custom field values have a subscription
 * of their own, bound to member and mode, and a change there is first written into the rows
 * already on screen. Calls, messages, edits and saves start from the buttons and mostly finish
 * later, when a future completes.
 */
#include "presentation/member/member_card_screen.h"

#include "core/access/focus_keys.h"
#include "core/access/tab_order.h"
#include "core/errors/app_exception.h"
#include "core/platform/address_book.h"
#include "core/platform/plugin_registry.h"
#include "core/state/cell_value.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "core/utils/future_utils.h"
#include "core/utils/isolated_text.h"
#include "core/utils/phone_number_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/dialog_frame.h"
#include "core/widgets/email_draft.h"
#include "core/widgets/phone_action_utils.h"
#include "core/widgets/snack_bar_utils.h"
#include "domain/models/email_subjects.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/custom_field_providers.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/template_service.h"
#include "presentation/member/widgets/contact_button.h"
#include "presentation/member/widgets/custom_field_value_dialog.h"
#include "presentation/member/widgets/member_card_row.h"
#include "presentation/member/widgets/member_change_banner.h"
#include "presentation/member/widgets/member_symbols.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace velun {

namespace {

const QColor green(0x01, 0x81, 0x33);
const QColor teal(0x00, 0x79, 0x6B);
// Day and month are padded to two digits: 5 March 2024 reads 05.03.2024.
const QString datePattern = QStringLiteral("dd.MM.yyyy");

// Accent of a view mode: teal for "lf", green for everything else.
QColor modeColor(const QString& mode)
{
    return mode == u"lf" ? teal : green;
}

// Labels show stored data, which may hold characters such as < or &. Plain text keeps QLabel from
// taking such a value for rich text, and word wrap lets a long one grow downwards instead of
// widening the page.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QFrame* cardFrame(QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setProperty("variant", QStringLiteral("card"));
    return card;
}

// Drops the time of day. An invalid date gives an empty string.
QString dateText(const QDateTime& d)
{
    return d.date().toString(datePattern);
}

// Tells null from not null only: an empty string counts as present.
bool present(const std::optional<QString>& v)
{
    return v.has_value();
}

// Runs `then` once the window of `widget` is active again (now, if it is): a screen reader
// drops a message that shows while the window is still coming back from a dialog.
void whenWindowActive(QWidget* widget, std::function<void()> then)
{
    if (widget->window()->isActiveWindow()) {
        then();
        return;
    }
    // A one-shot filter owned by the window it watches. If the window is destroyed first, the
    // waiter goes with it and the callback is dropped without running.
    class Waiter : public QObject {
    public:
        Waiter(QWidget* watched, std::function<void()> f) : QObject(watched), then_(std::move(f)) { }
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::WindowActivate) {
                // The callback is moved out and the filter removed before the callback runs, so
                // another activation caused by it cannot run it a second time. The object is still
                // inside its own event filter here, hence deleteLater() and not delete.
                auto then = std::move(then_);
                deleteLater();
                parent()->removeEventFilter(this);
                then();
            }
            // The event is only watched; the window still gets it.
            return false;
        }

    private:
        std::function<void()> then_;
    };
    QWidget* window = widget->window();
    window->installEventFilter(new Waiter(window, std::move(then)));
    // Without a window manager that hands activation back, nothing else would wake the waiter.
    QTimer::singleShot(0, window, [window = QPointer<QWidget>(window)] {
        // Looked at one turn of the event loop later. Activation is asked for only when the
        // application has no visible active window, so another of its windows that is in use does
        // not lose the keyboard.
        QWidget* active = QApplication::activeWindow();
        if (window && window->isVisible() && !(active && active->isVisible()))
            window->activateWindow();
    });
}

} // namespace

// Sets up the lasting frame: app bar, scroll area, banner and stretch. Whatever depends on mode,
// settings or definitions is left to the rebuild() at the end, which needs the frame complete
// because it places the body by the banner's position in the column.
MemberCardScreen::MemberCardScreen(ProviderContainer& container, MemberData member, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , member_(std::move(member))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QString(), this);
    column->addWidget(bar_);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(16, 16, 16, 24);
    column_->setSpacing(12);
    bannerHolder_ = new QWidget(content_);
    bannerHolder_->setObjectName(QStringLiteral("changeBanner"));
    bannerSlot_ = new QVBoxLayout(bannerHolder_);
    bannerSlot_->setContentsMargins(0, 0, 0, 0);
    banner_ = new MemberChangeBanner(container_, member_.memberId, bannerHolder_);
    bannerSlot_->addWidget(banner_);
    column_->addWidget(bannerHolder_);
    // Stays the last item and takes the spare height, so a short card keeps to the top of the
    // page.
    column_->addStretch(1);
    scroll_->setWidget(content_);
    column->addWidget(scroll_, 1);

    // Each of the three changes more than single values: the view mode decides colours and fields,
    // the settings which standard rows appear, the definitions which custom rows exist. So all of
    // them lead to a full rebuild.
    container_.listen(activeViewProvider, this, [this] { rebuild(); });
    container_.listen(settingsProvider, this, [this] { rebuild(); });
    container_.listen(customFieldDefinitionsProvider, this, [this] { rebuild(); });
    rebuild();
}

MemberCardScreen::~MemberCardScreen()
{
    // The subscription is held by hand, since watchValues() swaps it on a change of mode; the last
    // one is closed here while the screen is still whole.
    valuesSubscription_.close();
}

void MemberCardScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The card opens on whose it is: name and number are what a screen reader says first.
    if (!opened_) {
        // Done for the first show only: when the card is shown again later, the focus stays where
        // the user left it.
        opened_ = true;
        header_->setFocus(Qt::OtherFocusReason);
    }
}

// Folds every view other than "lf" into "og", so the rest of the class has two modes to deal with.
QString MemberCardScreen::mode() const
{
    return container_.read(activeViewProvider) == u"lf" ? QStringLiteral("lf") : QStringLiteral("og");
}

// Without a date nothing counts as outdated. The span is 365 × 86400 = 31536000 seconds and the
// comparison is strict: a value from 1 March 2023, 12:00 becomes outdated just after 12:00 on 29
// February 2024, as that year has a leap day.
bool MemberCardScreen::isDataOutdated(const MemberData& member)
{
    if (!member.mteSince)
        return false;
    // A plain span of 365 days, not a calendar year.
    return *member.mteSince < Clock::now().addSecs(-31536000);
}

// Completed years: the difference of the years, less one while this year's birthday is still
// ahead. Born on 15 June 2000, the result is 23 on 14 June 2024 and 24 a day later. Someone born
// on 29 February turns a year older on 1 March in common years. A birth date in the future gives a
// negative number, which rebuild() takes as the sign to leave the age out.
int MemberCardScreen::calculateAge(const QDate& birthDate)
{
    const QDate today = Clock::today();
    int age = today.year() - birthDate.year();
    if (today.month() < birthDate.month() || (today.month() == birthDate.month() && today.day() < birthDate.day()))
        --age;
    return age;
}

// Reads a flag kept as free text. Blanks around it and case do not matter, so " JA " gives "Ja";
// null, empty and every word not listed give "Nein".
QString MemberCardScreen::formatYesNo(const std::optional<QString>& text)
{
    const QString v = text.value_or(QString()).trimmed().toLower();
    return v == u"1" || v == u"ja" || v == u"yes" || v == u"true" ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// Turns a stored custom value into display text by field type. Null and empty become a dash, and
// showCustomValue() recognises a missing value by that same character, so the two must be changed
// together. A date is tried as an ISO date, then as an ISO date with time: "2024-03-05" gives
// "05.03.2024". Text that fits neither form falls through and is shown as stored, as are the other
// types.
QString MemberCardScreen::formatCustomValue(const std::optional<QString>& value, const QString& fieldType)
{
    if (!value || value->isEmpty())
        return QStringLiteral("—");
    if (fieldType == u"boolean")
        return customValueIsYes(*value) ? QStringLiteral("Ja") : QStringLiteral("Nein");
    if (fieldType == u"date") {
        QDate d = QDate::fromString(*value, Qt::ISODate);
        if (!d.isValid()) {
            const QDateTime dt = QDateTime::fromString(*value, Qt::ISODateWithMs);
            if (dt.isValid())
                d = dt.date();
        }
        if (d.isValid())
            return QStringLiteral("%1.%2.%3").arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0')).arg(d.year());
    }
    return *value;
}

// Gives the field list of the current mode. While the settings have no value, or when they report
// an error, there is no list to parse and the result is nullopt; the error is checked first, so it
// counts even if a value is held as well.
VisibleFields MemberCardScreen::visibleFields() const
{
    const AsyncValue<SettingsData> settings = container_.read(settingsProvider);
    if (settings.hasError() || !settings.hasValue())
        return std::nullopt;
    const SettingsData& s = settings.value();
    return parseVisibleFields(mode() == u"lf" ? s.memberCardFieldsLf : s.memberCardFieldsOg);
}

// Both stored mobile fields hang on the one key "mobilePrivate". Their numbers are merged in order
// and exact repeats dropped: fields that split into A, B and B, C give "Handy 1" to "Handy 3" with
// A, B, C. A single number is labelled "Handy" without a count, and no number gives no row.
QList<MemberCardScreen::Row> MemberCardScreen::mobileRows(const VisibleFields& visible) const
{
    if (!isFieldVisible(visible, QStringLiteral("mobilePrivate")))
        return {};
    QStringList numbers;
    for (const QString& n : splitPhoneNumbers(member_.mobilePrivate) + splitPhoneNumbers(member_.mobilePrivate2)) {
        if (!numbers.contains(n))
            numbers << n;
    }
    QList<Row> rows;
    if (numbers.size() == 1) {
        rows.append({QStringLiteral("Handy"), numbers.first()});
    } else {
        for (int i = 0; i < numbers.size(); ++i)
            rows.append({QStringLiteral("Handy %1").arg(i + 1), numbers[i]});
    }
    return rows;
}

// Keeps one subscription to the custom values of this member in the current mode. While the mode
// is unchanged it returns at once, so rebuild() can call it each time without piling up listeners.
void MemberCardScreen::watchValues()
{
    const QString m = mode();
    if (m == valuesMode_)
        return;
    // The old one is closed before it is replaced, so values of the mode just left no longer touch
    // the card.
    valuesSubscription_.close();
    valuesMode_ = m;
    valuesSubscription_ = container_.listen(customFieldValuesForMemberProvider({member_.memberId, m}), this, [this] {
        // Writing in place fails when there is no row to write to, for instance when the section
        // was left out because the values had not loaded. Only then is the card built anew.
        if (!showCustomValuesInPlace())
            rebuild();
    });
}

// Makes header and body anew from the current state of the providers. The order matters: focus and
// scroll position are read while the old parts still stand, the old parts go, the new ones are
// built and put in place, and only then are focus and scroll position restored. The banner is
// never rebuilt, so whatever it shows stays.
void MemberCardScreen::rebuild()
{
    // Comes first, so that the values of the mode about to be drawn are subscribed to before
    // buildCustomFieldsSection() reads them.
    watchValues();
    const QString m = mode();
    const bool lf = m == u"lf";
    bar_->setTitle(lf ? QStringLiteral("WB Mitgliederkarte") : QStringLiteral("Mitgliederkarte"));
    // The bar outlives a change of mode. Colour and title style are therefore set in both cases;
    // otherwise the teal and the white text would stay after leaving "lf".
    bar_->setBackgroundColor(lf ? teal : QColor());
    bar_->titleLabel()->setStyleSheet(lf ? QStringLiteral("color: white;") : QString());

    // Read before the old parts are removed, as the scroll range shrinks with them.
    const int scrolled = scroll_->verticalScrollBar()->value();
    // The keyboard is let go of before the old parts go and taken to the same control of the new
    // ones: a screen reader hears no move through whatever came next on the card.
    const QString focused = focusedKey(content_);
    if (!focused.isEmpty())
        QApplication::focusWidget()->clearFocus();
    // Later, not now: a rebuild may come while a row's menu or a button of the old parts is
    // still on the stack.
    for (QWidget* old : {top_, body_}) {
        // There is nothing to remove on the first run, from the constructor.
        if (old) {
            old->hide();
            // Detached at once, because the deletion itself waits: the lookups through
            // findChildren() on content_ would otherwise still find the old rows and buttons
            // beside the new ones.
            old->setParent(nullptr);
            old->deleteLater();
        }
    }
    // The warning was a child of the old top part. It stays null when the new card needs none.
    warning_ = nullptr;

    top_ = new QWidget(content_);
    auto* top = new QVBoxLayout(top_);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(12);
    header_ = buildHeader(top_);
    top->addWidget(header_);
    if (isDataOutdated(member_)) {
        warning_ = buildWarning(top_);
        top->addWidget(warning_);
    }
    column_->insertWidget(0, top_);

    const VisibleFields visible = visibleFields();
    // Rows below need a visible key and a stored value; "status" is the exception, as it can be
    // told for every member. Keys must be spelled as in the stored field lists.
    const auto shows = [&](const char* key) { return isFieldVisible(visible, QString::fromLatin1(key)); };
    const QDate today = Clock::today();

    QList<Row> personal;
    // This key governs the street and also the line with postal code and city. With only one of
    // those two stored, trimmed() removes the blank left over from joining: no postal code and
    // "Bonn" gives "Bonn".
    if (shows("street")) {
        if (present(member_.street))
            personal.append({QStringLiteral("Straße"), *member_.street});
        if (present(member_.postalCode) || present(member_.city))
            personal.append({QStringLiteral("Ort"),
                (member_.postalCode.value_or(QString()) + u' ' + member_.city.value_or(QString())).trimmed()});
    }
    if (shows("state") && member_.state)
        personal.append({QStringLiteral("Staat"), *member_.state});
    if (shows("birthDate") && member_.birthDate) {
        // A birth date still ahead has no age to go with it.
        const int age = calculateAge(member_.birthDate->date());
        personal.append({QStringLiteral("Geburtsdatum"),
            age < 0 ? dateText(*member_.birthDate)
                    : QStringLiteral("%1 (%2 Jahre)").arg(dateText(*member_.birthDate)).arg(age)});
    }
    if (shows("gender") && member_.gender)
        personal.append({QStringLiteral("Geschlecht"), *member_.gender});
    if (shows("famRs") && member_.famRs)
        personal.append({QStringLiteral("FamRs"), formatYesNo(member_.famRs)});
    if (shows("velunAppId") && member_.velunAppId)
        personal.append({QStringLiteral("Velun App ID"), *member_.velunAppId});

    // Mobile numbers get a row each, while the landline numbers below share one row, parted by a
    // middle dot.
    QList<Row> contact = mobileRows(visible);
    if (shows("phonePrivate") && member_.phonePrivate)
        contact.append({QStringLiteral("Telefon"), joinIsolated(splitPhoneNumbers(member_.phonePrivate), u"  ·  ")});
    if (shows("emailPrivate") && member_.emailPrivate)
        contact.append({QStringLiteral("E-Mail (privat)"), *member_.emailPrivate});
    if (shows("emailAih") && member_.emailAih)
        contact.append({QStringLiteral("AIH-E-Mail"), *member_.emailAih});

    QList<Row> company;
    if (shows("company1") && member_.company1)
        company.append({QStringLiteral("Unternehmen"), *member_.company1});
    if (shows("location1") && member_.location1)
        company.append({QStringLiteral("Betrieb"), *member_.location1});
    if (shows("preferredLocation") && member_.preferredLocation)
        company.append({QStringLiteral("Wahlbetrieb"), *member_.preferredLocation});
    if (shows("workLocation") && member_.workLocation)
        company.append({QStringLiteral("Arbeitsort"), *member_.workLocation});
    if (shows("activity") && member_.activity)
        company.append({QStringLiteral("Tätigkeit"), *member_.activity});

    QList<Row> membership;
    if (shows("entryDate") && member_.entryDate)
        // Calendar years, not completed ones: 31 December to 1 January counts as one.
        membership.append({QStringLiteral("Eintritt"),
            QStringLiteral("%1 (%2 Jahre)").arg(dateText(*member_.entryDate)).arg(today.year() - member_.entryDate->date().year())});
    if (shows("exitDate") && member_.exitDate)
        membership.append({QStringLiteral("Austritt"), dateText(*member_.exitDate)});
    if (shows("mteSince") && member_.mteSince)
        membership.append({QStringLiteral("MTE seit"), dateText(*member_.mteSince)});
    // Either part of the name is enough for the row; joining a list leaves no stray blank when the
    // other is missing.
    if (shows("recruiter") && (member_.recruiterFirstName || member_.recruiterLastName)) {
        QStringList parts;
        if (member_.recruiterFirstName)
            parts << *member_.recruiterFirstName;
        if (member_.recruiterLastName)
            parts << *member_.recruiterLastName;
        membership.append({QStringLiteral("Werber"), parts.join(u' ')});
    }
    if (shows("contributionGroup") && member_.contributionGroup)
        membership.append({QStringLiteral("Beitragsgruppe"), *member_.contributionGroup});
    if (shows("ogName") && member_.ogName && !member_.ogName->isEmpty())
        membership.append({QStringLiteral("Ortsgruppe"), *member_.ogName});
    // Being inactive is tested first and wins: a member who is inactive and also in the exit
    // process reads "Inaktiv". "Im Austritt" is left for those still active.
    if (shows("status"))
        membership.append({QStringLiteral("Status"),
            !member_.isActive           ? QStringLiteral("Inaktiv")
                : !member_.isInExitProcess ? QStringLiteral("Aktiv")
                                           : QStringLiteral("Im Austritt")});

    body_ = new QWidget(content_);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(12);
    // These four sections appear even when they have no rows, so their place on the card is
    // steady. Only the custom section can be missing.
    body->addWidget(buildSection(body_, Symbol::Person, QStringLiteral("Persönliche Daten"), personal));
    body->addWidget(buildSection(body_, Symbol::Phone, QStringLiteral("Kommunikation"), contact, buildContactButtons(body_)));
    body->addWidget(buildSection(body_, Symbol::Business, QStringLiteral("Betrieb und Beruf"), company));
    body->addWidget(buildSection(body_, Symbol::Badge, QStringLiteral("Mitgliedschaft"), membership));
    if (QWidget* custom = buildCustomFieldsSection(body_))
        body->addWidget(custom);

    const QColor accent = modeColor(m);
    // Makes a full-width button in the colour of the mode and appends it to the body, so the order
    // of the calls below is the order on the card.
    const auto wideButton = [&](Symbol symbol, const QString& text) {
        auto* b = new QPushButton(symbolIcon(symbol, accent), text, body_);
        b->setProperty("variant", QStringLiteral("outlined"));
        b->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; padding: 10px; }").arg(accent.name()));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        body->addWidget(b);
        return b;
    };
    verification_ = wideButton(Symbol::Note, QStringLiteral("Datenabgleich senden"));
    // The same key is set on each rebuild; by it the new button takes over the focus of the old
    // one.
    setFocusKey(verification_, QStringLiteral("verification"));
    connect(verification_, &QPushButton::clicked, this, [this] { showDataVerificationDialog(); });
    addressBook_ = wideButton(Symbol::PersonAdd, QStringLiteral("Ins Telefonbuch speichern"));
    setFocusKey(addressBook_, QStringLiteral("addressBook"));
    connect(addressBook_, &QPushButton::clicked, this, [this] { saveToContacts(); });

    // Below the banner, above the stretch.
    column_->insertWidget(column_->indexOf(bannerHolder_) + 1, body_);
    // New children of a page already on screen start out hidden. They are shown before the focus
    // is handed to one of them below.
    top_->show();
    body_->show();
    // The parts are made anew, and would otherwise come after the box of changes in Tab order.
    chainTabStops({ top_, bannerHolder_, body_ });
    // The control that had the focus may be in either part, so the body is searched when the
    // header part has no such key.
    if (!focused.isEmpty() && !focusKey(top_, focused))
        focusKey(body_, focused);
    // Once the new parts are laid out, so the page does not jump back to the top.
    QTimer::singleShot(0, scroll_, [bar = scroll_->verticalScrollBar(), scrolled] { bar->setValue(scrolled); });
}

// Builds the coloured box with name and number. It takes the focus as a whole, and its accessible
// name joins what the two labels show, since the labels themselves are no stops of the keyboard.
QWidget* MemberCardScreen::buildHeader(QWidget* parent) const
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("memberCardHeader"));
    // The border is there without focus too, only transparent. Gaining the focus colours it, and
    // the text does not shift by two pixels.
    card->setStyleSheet(QStringLiteral("#memberCardHeader { background-color: %1; border-radius: 12px; "
                                       "border: 2px solid transparent; }"
                                       "#memberCardHeader:focus { border-color: %2; }")
                            .arg(AppTheme::current().tint(QColor(mode() == u"lf" ? 0xE0F2F1 : 0xE8F5E9)).name(),
                                modeColor(mode()).name()));
    // Whose card it is: a stop of the keyboard, where the card opens, read as one line.
    card->setFocusPolicy(Qt::StrongFocus);
    card->setAccessibleName(member_.firstName + u' ' + member_.lastName + QStringLiteral(", Mitglieds-ID: ")
                            + member_.memberId);
    setFocusKey(card, QStringLiteral("header"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    auto* name = plainLabel(isolated(member_.firstName) + u' ' + isolated(member_.lastName), card);
    name->setObjectName(QStringLiteral("memberName"));
    name->setAlignment(Qt::AlignCenter);
    QFont f = name->font();
    f.setPointSizeF(AppTheme::textPoints(22));
    f.setBold(true);
    name->setFont(f);
    column->addWidget(name);
    auto* id = plainLabel(QStringLiteral("Mitglieds-ID: ") + member_.memberId, card);
    id->setObjectName(QStringLiteral("memberNumber"));
    id->setAlignment(Qt::AlignCenter);
    column->addWidget(id);
    return card;
}

// To be called only when isDataOutdated() holds: this means that mteSince is set, and the text
// below dereferences it without asking again.
QWidget* MemberCardScreen::buildWarning(QWidget* parent) const
{
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("outdatedWarning"));
    const ThemeData& theme = AppTheme::current();
    // Kept at hand because the ink of the icon is worked out against this very background.
    const QColor behind = theme.tint(QColor(0xFFF3E0));
    box->setStyleSheet(QStringLiteral("#outdatedWarning { background-color: %1; border: 1px solid #FF9800; border-radius: 8px; }")
                           .arg(behind.name()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel(box);
    icon->setPixmap(symbolIcon(Symbol::Warning, theme.ink(QColor(0xE6, 0x51, 0x00), behind)).pixmap(28, 28));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* title = plainLabel(QStringLiteral("Veraltete Daten"), box);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    texts->addWidget(title);
    texts->addWidget(plainLabel(
        QStringLiteral("Letzter MTE vor mehr als 365 Tagen (") + dateText(*member_.mteSince) + u')', box));
    row->addLayout(texts, 1);
    return box;
}

// Builds one card with heading, divider and a line for each row. `trailing` may be null; otherwise
// the section takes it over as its child and puts it below the rows. The object name and the
// "sectionTitle" property are what sectionTitles() searches for.
QWidget* MemberCardScreen::buildSection(
    QWidget* parent, Symbol symbol, const QString& title, const QList<Row>& rows, QWidget* trailing) const
{
    auto* card = cardFrame(parent);
    card->setObjectName(QStringLiteral("memberCardSection"));
    card->setProperty("sectionTitle", title);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(card);
    icon->setPixmap(symbolIcon(symbol, modeColor(mode())).pixmap(22, 22));
    heading->addWidget(icon);
    auto* name = plainLabel(title, card);
    QFont f = name->font();
    f.setPointSizeF(AppTheme::textPoints(16));
    f.setBold(true);
    name->setFont(f);
    heading->addWidget(name, 1);
    column->addLayout(heading);
    auto* line = new QFrame(card);
    line->setProperty("variant", QStringLiteral("divider"));
    column->addWidget(line);
    QList<MemberCardRow*> lines;
    for (const Row& r : rows) {
        auto* row = new MemberCardRow(r.label, r.value, true, card);
        // The label makes the key, so after a rebuild the focus goes back to the line with the
        // same label, even if lines above it have come or gone.
        setFocusKey(row, QStringLiteral("row:") + r.label);
        column->addWidget(row);
        lines << row;
    }
    // Needs the lines of the section together, hence after the loop. Sections are aligned one by
    // one, not with each other.
    MemberCardRow::alignLabelColumns(lines);
    if (trailing) {
        trailing->setParent(card);
        column->addWidget(trailing);
        // Made before the rows above it; the keyboard meets it after them.
        chainLayoutStops(column);
    }
    return card;
}

// Makes the row of contact buttons; a button is there only when the member has data for it. The
// mobile buttons hang on the first mobile field, and the second is passed along with it. With no
// data at all the row is still returned, holding just the stretch.
QWidget* MemberCardScreen::buildContactButtons(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("contactButtons"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 4, 0, 0);
    row->setSpacing(4);
    const QList<std::optional<QString>> mobiles {member_.mobilePrivate, member_.mobilePrivate2};
    if (member_.phonePrivate) {
        row->addWidget(new ContactButton(memberSymbolIcon(MemberSymbol::Phone, contactIconColor(std::nullopt)),
            QStringLiteral("Festnetz anrufen"),
            [this] { PhoneActionUtils::call(this, {member_.phonePrivate}); }, std::nullopt, line));
    }
    if (member_.mobilePrivate) {
        row->addWidget(new ContactButton(memberSymbolIcon(MemberSymbol::Phone, contactIconColor(std::nullopt)),
            QStringLiteral("Handy anrufen"), [this, mobiles] { PhoneActionUtils::call(this, mobiles); }, std::nullopt,
            line));
        row->addWidget(new ContactButton(memberSymbolIcon(MemberSymbol::Chat, modeColor(mode())),
            QStringLiteral("Nachricht"),
            [this, mobiles] {
                // The messenger is looked up at the click, not when the button is built, so a
                // change in the settings counts at once. The settings may still be loading then,
                // and the message goes on when they arrive.
                whenDone(
                    cellValue(container_, settingsProvider), this,
                    [this, mobiles](const SettingsData& s) {
                        // By that time the user may have left the card; nothing should open over
                        // another page.
                        if (isVisible())
                            PhoneActionUtils::message(this, mobiles, s.defaultMessenger);
                    },
                    [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
            },
            modeColor(mode()), line));
    }
    if (member_.emailPrivate || member_.emailAih) {
        // The private address comes first, the other one only stands in for it. sendVerification()
        // chooses the same way, so both mails go to the same address.
        const QString address = member_.emailPrivate ? *member_.emailPrivate : *member_.emailAih;
        row->addWidget(new ContactButton(memberSymbolIcon(MemberSymbol::Mail, AppTheme::current().ink(QColor(0x1E, 0x88, 0xE5))),
            QStringLiteral("E-Mail"), [this, address] { openEmailDraft(this, address); },
            AppTheme::current().ink(QColor(0x1E, 0x88, 0xE5)),
            line));
    }
    row->addStretch(1);
    // The tooltip serves as focus key and is also how contactButton() finds a button, so the
    // tooltips in this row have to differ from each other.
    for (ContactButton* b : line->findChildren<ContactButton*>())
        setFocusKey(b, QStringLiteral("contact:") + b->toolTip());
    return line;
}

// Builds the section of custom fields, or gives null when there is nothing to show: definitions or
// values failed or have no value yet, or no field belongs on this card. The caller then adds no
// widget, so no empty card or gap appears.
QWidget* MemberCardScreen::buildCustomFieldsSection(QWidget* parent)
{
    const QString m = mode();
    const AsyncValue<QList<CustomFieldDefinitionData>> definitions = container_.read(customFieldDefinitionsProvider);
    const AsyncValue<CustomFieldValues> values = container_.read(customFieldValuesForMemberProvider({member_.memberId, m}));
    // A reload keeps the earlier lists on screen rather than letting the section flicker.
    if (definitions.hasError() || values.hasError() || !definitions.hasValue() || !values.hasValue())
        return nullptr;
    QList<CustomFieldDefinitionData> shown;
    for (const auto& d : definitions.value()) {
        // A hidden field is left out, and so is one of the other mode: under "lf" the fields
        // marked "lf" and "both" are shown, those marked "og" are not.
        if (d.isVisible && (d.mode == u"both" || d.mode == m))
            shown << d;
    }
    if (shown.isEmpty())
        return nullptr;

    auto* card = cardFrame(parent);
    card->setObjectName(QStringLiteral("memberCardSection"));
    card->setProperty("sectionTitle", QStringLiteral("Eigene Felder"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(card);
    icon->setPixmap(symbolIcon(Symbol::Notes, modeColor(m)).pixmap(22, 22));
    heading->addWidget(icon);
    auto* name = plainLabel(QStringLiteral("Eigene Felder"), card);
    QFont f = name->font();
    f.setPointSizeF(AppTheme::textPoints(16));
    f.setBold(true);
    name->setFont(f);
    heading->addWidget(name, 1);
    column->addLayout(heading);
    auto* line = new QFrame(card);
    line->setProperty("variant", QStringLiteral("divider"));
    column->addWidget(line);

    QList<MemberCardRow*> lines;
    for (const auto& d : shown) {
        // A field without a stored value still gets its line, with a dash, because the edit button
        // on it is the way to enter one.
        const std::optional<QString> stored = values.value().value(d.id, std::nullopt);
        const QString text = formatCustomValue(stored, d.fieldType);
        auto* row = new MemberCardRow(d.fieldName, text, false, card);
        row->setObjectName(QStringLiteral("customFieldRow"));
        // Id and type travel with the row, so showCustomValuesInPlace() can refresh it without
        // reading the definitions. The object name set above keeps these rows apart from the
        // standard ones in rows().
        row->setProperty("fieldId", QVariant::fromValue(d.id));
        row->setProperty("fieldType", d.fieldType);
        auto* edit = new QToolButton(row);
        edit->setObjectName(QStringLiteral("customFieldEdit"));
        edit->setIcon(symbolIcon(Symbol::Edit, AppTheme::current().onSurfaceVariant));
        edit->setIconSize(QSize(16, 16));
        edit->setAutoRaise(true);
        edit->setToolTip(d.fieldName + QStringLiteral(" bearbeiten"));
        edit->setProperty("fieldName", d.fieldName);
        // Keyed by id and not by name, so the focus finds the button again even when the field was
        // renamed.
        setFocusKey(edit, QStringLiteral("custom:") + QString::number(d.id));
        showCustomValue(row, edit, text);
        // The value is read at the click and not captured with the definition: the row may have
        // been updated in place since it was built, and the editor would then start from an old
        // value.
        connect(edit, &QToolButton::clicked, this, [this, d] {
            const AsyncValue<CustomFieldValues> now
                = container_.read(customFieldValuesForMemberProvider({member_.memberId, mode()}));
            editCustomField(d, now.hasValue() ? now.value().value(d.id, std::nullopt) : std::nullopt);
        });
        // The cast is unchecked and holds only as long as MemberCardRow lays itself out in a
        // QHBoxLayout.
        static_cast<QHBoxLayout*>(row->layout())->addWidget(edit);
        column->addWidget(row);
        lines << row;
    }
    MemberCardRow::alignLabelColumns(lines);
    return card;
}

// Sets text, colour and spoken name of a custom row together. Both the first build and the update
// in place go through here, so the three cannot drift apart. The dash of formatCustomValue() is
// drawn muted and spoken as "kein Wert".
void MemberCardScreen::showCustomValue(MemberCardRow* row, QToolButton* edit, const QString& text)
{
    row->setValue(text);
    // The empty style sheet matters on an update: it takes the muted colour off a row that had no
    // value before.
    row->valueLabel()->setStyleSheet(
        text == u"—" ? QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()) : QString());
    // The value stands in a label outside the Tab order: the button says it.
    edit->setAccessibleName(QStringLiteral("%1: %2, bearbeiten")
                                .arg(row->label(), text == u"—" ? QStringLiteral("kein Wert") : text));
}

// Writes the current values into the rows on screen and tells whether it could. False means that
// values or rows are missing, and watchValues() then falls back to a full rebuild. Only texts
// change here; rows are neither added nor removed, as that depends on the definitions.
bool MemberCardScreen::showCustomValuesInPlace()
{
    const AsyncValue<CustomFieldValues> values
        = container_.read(customFieldValuesForMemberProvider({member_.memberId, mode()}));
    const QList<MemberCardRow*> rows
        = body_ ? body_->findChildren<MemberCardRow*>(QStringLiteral("customFieldRow")) : QList<MemberCardRow*>();
    if (values.hasError() || !values.hasValue() || rows.isEmpty())
        return false;
    // The lines stay: a screen reader keeps its place on the button that opened the editor, and
    // no flood of events from a card built anew drowns the message of the save.
    for (MemberCardRow* row : rows) {
        // The type is taken from the definition itself and so stays in step with what
        // buildCustomFieldsSection() stored. An id without a value falls back to nullopt, which
        // turns a cleared field into the dash.
        const auto id = row->property("fieldId").value<decltype(CustomFieldDefinitionData::id)>();
        if (auto* edit = row->findChild<QToolButton*>(QStringLiteral("customFieldEdit")))
            showCustomValue(row, edit, formatCustomValue(values.value().value(id, std::nullopt),
                                                         row->property("fieldType").toString()));
    }
    return true;
}

// Opens the editor for one field. A text field first fetches the values already in use for it, to
// offer them as suggestions, and opens when they arrive; the other types open at once without any.
// If the fetch fails, an error is shown and no editor opens.
void MemberCardScreen::editCustomField(const CustomFieldDefinitionData& definition, const std::optional<QString>& stored)
{
    const auto open = [this, definition, stored](const QStringList& suggestions) {
        // The fetch may end after the card was left; no dialog should come up then.
        if (!isVisible())
            return;
        auto* dialog = new CustomFieldValueDialog(definition, stored, suggestions, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Remembered because storeCustomValue() reads the input from the dialog when saving is
        // asked for.
        editor_ = dialog;
        connect(dialog, &CustomFieldValueDialog::saveRequested, this, [this, definition] { storeCustomValue(definition); });
        dialog->open();
    };
    if (definition.fieldType != u"text") {
        open({});
        return;
    }
    whenDone(container_.read(customFieldServiceProvider)->getDistinctValuesForField(definition.id), this, open,
        [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
}

// Writes the input of the open editor and does nothing if the editor is gone. On success the
// values are reloaded, the editor is closed, and the message comes last, when the card's window is
// active again.
void MemberCardScreen::storeCustomValue(const CustomFieldDefinitionData& definition)
{
    QPointer<CustomFieldValueDialog> dialog = editor_;
    if (!dialog)
        return;
    // Mode and member are fixed before the write starts. If the view is switched meanwhile, the
    // values reloaded afterwards are still those that were written.
    const QString m = mode();
    const QString memberId = member_.memberId;
    whenDone(
        container_.read(customFieldServiceProvider)->setFieldValue(memberId, m, definition.id, dialog->value()), this,
        [this, dialog, memberId, m, definition] {
            // Makes the provider drop its old values; the subscription of watchValues() then
            // brings the new one into the row.
            container_.invalidate(customFieldValuesForMemberProvider({memberId, m}));
            // The user may have closed the editor while the write was running. It deletes itself
            // on closing, and the guarded pointer is null then.
            if (dialog)
                dialog->accept();
            // The message can come much later than this call, so the card is held by a guarded
            // pointer and must still be on screen.
            whenWindowActive(this, [card = QPointer<MemberCardScreen>(this), name = definition.fieldName] {
                if (card && card->isVisible())
                    SnackBarUtils::showSuccessSnackBar(card, name + QStringLiteral(" gespeichert"));
            });
        },
        // The editor stays open with the input, so nothing typed is lost.
        [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
}

// Asks how to send the data check and offers just the ways the member has data for: mail with
// either address, WhatsApp with the first mobile field. With neither, only the cancel button is
// left. sendVerification() relies on this choice and does not test for an address again.
void MemberCardScreen::showDataVerificationDialog()
{
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("dataVerificationDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = addDialogFrame(dialog, QStringLiteral("Datenabgleich senden"));
    column->addWidget(dialogExplanation(QStringLiteral("Wie möchten Sie den Datenabgleich senden?"), dialog));
    auto* buttons = new QDialogButtonBox(dialog);
    auto* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    if (member_.emailPrivate || member_.emailAih) {
        auto* mail = buttons->addButton(QStringLiteral("Per E-Mail"), QDialogButtonBox::ActionRole);
        connect(mail, &QPushButton::clicked, this, [this, dialog] {
            // A button with the action role does not close the dialog by itself. It is closed
            // before sending, so that what follows opens over the card and not over the dialog.
            dialog->accept();
            sendVerification(true);
        });
    }
    if (member_.mobilePrivate) {
        auto* whatsApp = buttons->addButton(QStringLiteral("Per WhatsApp"), QDialogButtonBox::ActionRole);
        connect(whatsApp, &QPushButton::clicked, this, [this, dialog] {
            dialog->accept();
            sendVerification(false);
        });
    }
    column->addWidget(buttons);
    dialog->open();
}

// Fills the template once the settings are there, then opens a mail draft or hands the text to
// WhatsApp. A template that was never stored counts as empty text. With `byEmail` at least one
// address must be set.
void MemberCardScreen::sendVerification(bool byEmail)
{
    whenDone(
        cellValue(container_, settingsProvider), this,
        [this, byEmail](const SettingsData& settings) {
            const QString text = TemplateService::fillTemplate(settings.dataVerificationTemplate.value_or(QString()),
                member_, settings, std::nullopt, TemplateService::signatureText(settings));
            if (byEmail) {
                const QString subject = TemplateService::fillSubject(
                    EmailSubjects::fromJson(settings.emailSubjects).resolve(QStringLiteral("dataVerification")),
                    &settings, &member_);
                // The second address is dereferenced unasked: the dialog offers mail only when one
                // of the two is there.
                const QString address = member_.emailPrivate ? *member_.emailPrivate : *member_.emailAih;
                openEmailDraft(this, address, subject, text);
            } else if (isVisible()) {
                PhoneActionUtils::whatsApp(this, {member_.mobilePrivate, member_.mobilePrivate2}, text);
            }
        },
        [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
}

// Puts the member into the system's address book: find the book, ask for permission, write the
// contact. Each step starts only when the one before has succeeded. A refused permission is the
// user's own choice and gives a warning, other failures give an error message.
void MemberCardScreen::saveToContacts()
{
    // Used here and also, as a copy, in the steps that run after this function has returned.
    const auto fail = [this](const QString& error) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler beim Speichern: ") + error);
    };
    // The shared pointer is captured by the step below, which keeps the book alive while the user
    // is still deciding about the permission.
    const std::shared_ptr<AddressBook> book = PluginRegistry::instance().get<AddressBook>();
    if (!book) {
        fail(QStringLiteral("Kein Adressbuch auf diesem System verfügbar"));
        return;
    }
    // Built from the stored member data; which fields the card shows plays no part here.
    ContactCard contact;
    contact.givenName = member_.firstName;
    contact.familyName = member_.lastName;
    // A stored field can hold several numbers, and each becomes an entry of its own: mobile
    // numbers first, then the landline ones filed under home.
    for (const QString& n : splitPhoneNumbers(member_.mobilePrivate) + splitPhoneNumbers(member_.mobilePrivate2))
        contact.phones.append({n, ContactLabel::Mobile});
    for (const QString& n : splitPhoneNumbers(member_.phonePrivate))
        contact.phones.append({n, ContactLabel::Home});
    // The private address is filed under home, the AIH one under work.
    if (member_.emailPrivate)
        contact.emails.append({*member_.emailPrivate, ContactLabel::Home});
    if (member_.emailAih)
        contact.emails.append({*member_.emailAih, ContactLabel::Work});
    if (member_.company1)
        contact.company = *member_.company1;
    // The location goes into the note, with its label in front, and is left out when there is
    // none.
    if (member_.location1)
        contact.note = QStringLiteral("Betrieb: ") + *member_.location1;

    const QString saved = isolated(member_.firstName) + u' ' + isolated(member_.lastName)
        + QStringLiteral(" wurde ins Telefonbuch gespeichert");
    QFuture<bool> permission;
    // The request can throw before there is a future. whenDone() has nothing to wait for in that
    // case, so the exception is turned into the same message here.
    try {
        permission = book->requestPermission();
    } catch (...) {
        fail(errorText(std::current_exception()));
        return;
    }
    whenDone(
        permission, this,
        [this, book, contact, saved, fail](bool granted) {
            if (!granted) {
                SnackBarUtils::showWarningSnackBar(this, QStringLiteral("Berechtigung für Kontakte wurde verweigert"));
                return;
            }
            whenDone(
                book->writeContact(contact), this, [this, saved] { SnackBarUtils::showSuccessSnackBar(this, saved); },
                fail);
        },
        fail);
}

// The standard rows only; custom ones are told apart by their object name and come from
// shownCustomRows().
QList<MemberCardRow*> MemberCardScreen::rows() const
{
    QList<MemberCardRow*> out;
    for (auto* r : content_->findChildren<MemberCardRow*>()) {
        if (r->objectName() != u"customFieldRow")
            out << r;
    }
    return out;
}

// Label and value as they stand on the card, already formatted: dates with dots, flags as "Ja" or
// "Nein".
QList<QPair<QString, QString>> MemberCardScreen::shownRows() const
{
    QList<QPair<QString, QString>> out;
    for (auto* r : rows())
        out.append({r->label(), r->value()});
    return out;
}

// The counterpart of shownRows() for the custom fields; a field without a value is in the list
// with its dash.
QList<QPair<QString, QString>> MemberCardScreen::shownCustomRows() const
{
    QList<QPair<QString, QString>> out;
    for (auto* r : content_->findChildren<MemberCardRow*>()) {
        if (r->objectName() == u"customFieldRow")
            out.append({r->label(), r->value()});
    }
    return out;
}

// Reads the title from the property set when the section was built, so the heading label need not
// be searched for. The custom section is in the list only while it is shown.
QList<QString> MemberCardScreen::sectionTitles() const
{
    QList<QString> out;
    for (auto* f : content_->findChildren<QFrame*>(QStringLiteral("memberCardSection")))
        out << f->property("sectionTitle").toString();
    return out;
}

QList<ContactButton*> MemberCardScreen::contactButtons() const
{
    return content_->findChildren<ContactButton*>();
}

// Null when the card has no such button, as for a member without the matching number or address.
ContactButton* MemberCardScreen::contactButton(const QString& tooltip) const
{
    for (auto* b : contactButtons()) {
        if (b->toolTip() == tooltip)
            return b;
    }
    return nullptr;
}

// Searches by the name shown on the card. If two fields bear the same name, the first one found is
// returned; null if there is none.
QToolButton* MemberCardScreen::customEditButton(const QString& fieldName) const
{
    for (auto* b : content_->findChildren<QToolButton*>(QStringLiteral("customFieldEdit"))) {
        if (b->property("fieldName").toString() == fieldName)
            return b;
    }
    return nullptr;
}

} // namespace velun
