/*
 * Shows the movements of the active data mode below an app bar and carries out what the buttons on
 * a card ask for. When activeViewProvider reports, rebuild() swaps the body if the mode has
 * changed: a single list of exits in "lf", three tabs otherwise. The lists share one handler that
 * leads to runAction(), and the two welcome actions go on from there to sendWelcome(). Messages
 * and welcome actions first wait for the settings, so they may finish after the call has returned.
 */
#include "presentation/member/movements_screen.h"

#include "core/state/cell_value.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/email_draft.h"
#include "core/widgets/phone_action_utils.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/models/email_subjects.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/template_service.h"
#include "presentation/member/widgets/member_symbols.h"
#include "presentation/member/widgets/movement_list.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace velun {

namespace {

// Accent of the lists outside "lf". In "lf" the lists and the app bar both take lfColor.
const QColor ogColor(0x01, 0x81, 0x33);
const QColor lfColor(0x00, 0x79, 0x6B);

} // namespace

// Layout and app bar are made once and must exist before rebuild() runs, since it adds the body to
// the one and sets title and colours on the other. initialTab is clamped to the three tabs: -1
// becomes 0, 5 becomes 2.
MovementsScreen::MovementsScreen(ProviderContainer& container, int initialTab, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , initialTab_(std::clamp(initialTab, 0, 2))
{
    setObjectName(QStringLiteral("movementsScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Bewegungen"), this);
    column->addWidget(bar_);
    container_.listen(activeViewProvider, this, [this] { rebuild(); });
    rebuild();
}

MovementsScreen::~MovementsScreen() = default;

// Relies on what rebuild() keeps up: with tabs_ set, each page is a MovementList; with tabs_ null,
// body_ is itself one. The casts are unchecked, so another kind of page or body would break them.
// The result is empty while no body has been built.
QList<MovementList*> MovementsScreen::lists() const
{
    QList<MovementList*> out;
    if (tabs_) {
        for (int i = 0; i < tabs_->count(); ++i)
            out << static_cast<MovementList*>(tabs_->widget(i));
    } else if (body_) {
        out << static_cast<MovementList*>(body_);
    }
    return out;
}

MovementList* MovementsScreen::currentList() const
{
    // Must be tested first, because in the tabbed form body_ is the QTabWidget and not a list.
    // Without a body the result is null.
    if (tabs_)
        return static_cast<MovementList*>(tabs_->currentWidget());
    return static_cast<MovementList*>(body_);
}

void MovementsScreen::rebuild()
{
    const QString mode = container_.read(activeViewProvider);
    // A report with an unchanged mode ends here, so the lists and the chosen tab stay as they are.
    if (mode == builtFor_)
        return;
    builtFor_ = mode;
    const bool lf = mode == u"lf";
    const QColor accent = lf ? lfColor : ogColor;
    // Read before the old tabs go. Between two tabbed modes the chosen tab is kept, but "lf" has
    // none to remember: start on 0, choose 2, go to "lf" and back, and tab 0 is shown.
    int tab = tabs_ ? tabs_->currentIndex() : initialTab_;
    if (body_) {
        layout()->removeWidget(body_);
        // The deletion waits for the event loop, so a widget whose code is still running is not
        // destroyed under it. The pointers are cleared at once so that lists() and currentList()
        // do not hand out the old body. tabs_ is the same widget as body_ or null and needs no
        // deletion of its own.
        body_->deleteLater();
        body_ = nullptr;
        tabs_ = nullptr;
    }
    auto handler = [this](MovementCard::Action a, const MovementData& m) { runAction(a, m); };
    if (lf) {
        // The bar outlives the body, so both branches set title, background and title style;
        // whatever one of them left out would remain from the previous mode.
        bar_->setTitle(QStringLiteral("WB Austritte"));
        bar_->setBackgroundColor(lfColor);
        bar_->titleLabel()->setStyleSheet(QStringLiteral("color: white;"));
        auto* exits = new MovementList(container_, MovementList::Kind::Exits, handler, this);
        exits->setAccent(accent);
        body_ = exits;
    } else {
        bar_->setTitle(QStringLiteral("Bewegungen"));
        bar_->setBackgroundColor(QColor());
        bar_->titleLabel()->setStyleSheet(QString());
        tabs_ = new QTabWidget(this);
        tabs_->setDocumentMode(true);
        // The tabs take the keyboard's stop: named as the screen is.
        tabs_->setAccessibleName(QStringLiteral("Bewegungen"));
        tabs_->tabBar()->setAccessibleName(QStringLiteral("Bewegungen"));
        tabs_->setIconSize(QSize(20, 20));
        const QColor iconColor(0x61, 0x61, 0x61);
        // The order here gives the tab index that initialTab refers to. A change in the number of
        // pages also needs a change to the clamp in the constructor.
        const std::tuple<MovementList::Kind, QIcon, QString> pages[] = {
            { MovementList::Kind::Entries, memberSymbolIcon(MemberSymbol::PersonAdd, iconColor),
                QStringLiteral("Neueintritte") },
            { MovementList::Kind::OgChanges, symbolIcon(Symbol::SwapHoriz, iconColor), QStringLiteral("OG-Wechsel") },
            { MovementList::Kind::Exits, memberSymbolIcon(MemberSymbol::PersonRemove, iconColor),
                QStringLiteral("Austritte") },
        };
        for (const auto& [kind, icon, label] : pages) {
            auto* list = new MovementList(container_, kind, handler, tabs_);
            list->setAccent(accent);
            tabs_->addTab(list, icon, label);
        }
        // Has to follow the loop, as QTabWidget ignores an index that has no page yet.
        tabs_->setCurrentIndex(tab);
        body_ = tabs_;
    }
    // The cast holds because the constructor installed a QVBoxLayout. It is needed for the stretch
    // of 1, which gives the body the height left over by the bar.
    static_cast<QVBoxLayout*>(layout())->addWidget(body_, 1);
}

void MovementsScreen::runAction(MovementCard::Action action, const MovementData& m)
{
    auto fail = [this](const QString& error) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error);
    };
    switch (action) {
    case MovementCard::Action::Call:
        PhoneActionUtils::call(this, { m.mobilePrivate, m.phonePrivate });
        return;
    case MovementCard::Action::Message:
        // The settings may arrive later, so the lambda keeps its own copy of m instead of the
        // caller's reference.
        whenDone(
            cellValue(container_, settingsProvider), this,
            [this, m](const SettingsData& settings) {
                PhoneActionUtils::message(this, { m.mobilePrivate }, settings.defaultMessenger);
            },
            fail);
        return;
    case MovementCard::Action::Email:
        if (m.emailPrivate)
            openEmailDraft(this, *m.emailPrivate);
        return;
    case MovementCard::Action::WelcomeMessage:
        sendWelcome(m, false);
        return;
    case MovementCard::Action::WelcomeEmail:
        sendWelcome(m, true);
        return;
    }
}

void MovementsScreen::sendWelcome(const MovementData& m, bool byEmail)
{
    auto fail = [this](const QString& error) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error);
    };
    whenDone(
        cellValue(container_, settingsProvider), this,
        [this, m, byEmail, fail](const SettingsData& settings) {
            const QString templ = settings.welcomeMessageTemplate.value_or(QString());
            // An unset template has become an empty string above, so both cases end in the same
            // warning and nothing is opened.
            if (templ.isEmpty()) {
                SnackBarUtils::showWarningSnackBar(
                    this, QStringLiteral("Bitte zuerst eine Begrüßungsvorlage in den Einstellungen anlegen."));
                return;
            }
            const QString text = TemplateService::fillTemplateForMovement(
                templ, m, settings, TemplateService::signatureText(settings));
            if (!byEmail) {
                PhoneActionUtils::message(this, { m.mobilePrivate }, settings.defaultMessenger, text);
                return;
            }
            // Without an address the action ends silently. The template is checked earlier, so its
            // warning appears even for a movement that has no address.
            if (!m.emailPrivate || m.emailPrivate->isEmpty())
                return;
            // The subject stored under "welcome" is a template too, filled from the settings and
            // this movement.
            const QString subject = TemplateService::fillSubject(
                EmailSubjects::fromJson(settings.emailSubjects).resolve(QStringLiteral("welcome")), &settings, nullptr, &m);
            openEmailDraft(this, *m.emailPrivate, subject, text);
        },
        fail);
}

} // namespace velun
