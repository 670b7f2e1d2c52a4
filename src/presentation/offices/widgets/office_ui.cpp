/*
 * Builds the widgets and runs the actions that the office screens have in common. A holder's card
 * gets its head from addHolderCardHead(), which adds the edit buttons, the contact buttons and the
 * tap that opens the member's card. Forms go through makeFormDialog(), then the caller's fields,
 * then finishFormDialog(), which ties the confirming button to the write. Work that finishes later
 * takes a widget as its context, and the wish to keep the keyboard focus across a rebuild is
 * stored as properties on the screen.
 */
#include "presentation/offices/widgets/office_ui.h"

#include "core/utils/isolated_text.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/utils/url_launcher_utils.h"
#include "core/widgets/email_draft.h"
#include "core/widgets/navigator.h"
#include "core/widgets/phone_action_utils.h"
#include "core/widgets/pressable_frame.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "data/database/app_database.h"
#include "domain/models/email_subjects.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/settings_provider.h"
#include "domain/services/template_service.h"
#include "presentation/member/member_card_route.h"

#include "core/widgets/confirm_dialog.h"
#include "core/widgets/dialog_frame.h"
#include "presentation/member/widgets/contact_button.h"
#include "presentation/member/widgets/member_symbols.h"
#include "presentation/offices/widgets/office_symbols.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QDialog>
#include <QVBoxLayout>
#include <QEvent>
#include <QIcon>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace velun::office_ui {

// An invalid date gives an empty string.
QString dateText(const QDateTime& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QToolButton* iconButton(const QIcon& icon, const QString& tooltip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(icon);
    b->setIconSize(QSize(22, 22));
    b->setToolTip(tooltip);
    // The button has no text, so the tooltip also serves as its name for assistive tools;
    // addEditButtons() replaces it with one that names the holder.
    b->setAccessibleName(tooltip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QIcon editModeIcon(bool on)
{
    return on ? officeSymbolIcon(OfficeSymbol::EditOff, Qt::white) : symbolIcon(Symbol::Edit, Qt::white);
}

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    // QLabel's default format guesses from the text, so a typed "<b>Ada</b>" would appear as a
    // bold Ada.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* l = plainLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QLabel* greyLabel(const QString& text, QWidget* parent, bool small)
{
    auto* l = plainLabel(text, parent);
    // The colour is read once, so a label built before a change of theme keeps the old one until
    // it is built again.
    l->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()));
    if (small) {
        QFont f = l->font();
        // A 10 pt font becomes 8.5 pt. The font has to be sized in points, as pointSizeF() is -1
        // for one sized in pixels.
        f.setPointSizeF(f.pointSizeF() * 0.85);
        l->setFont(f);
    }
    return l;
}

QLabel* notFoundLabel(QWidget* parent)
{
    auto* l = plainLabel(QStringLiteral("Mitglied nicht in Datenbank gefunden"), parent);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(notFoundColor.name()));
    return l;
}

namespace {

// The new card is shown by its layout after it is built; focus given before would be lost.
void focusWhenShown(QWidget* target)
{
    struct OnShow : QObject {
        using QObject::QObject;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show) {
                static_cast<QWidget*>(watched)->setFocus(Qt::OtherFocusReason);
                // One show is enough. The filter is still running here, so it is deleted later
                // instead of at once.
                deleteLater();
            }
            return false;
        }
    };
    // A visible widget gets no further show event to wait for, so the focus can be given directly.
    if (target->isVisible()) {
        target->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The target owns the filter, so a card that is dropped before it is shown takes the filter
    // with it.
    target->installEventFilter(new OnShow(target));
}

} // namespace

EditButtons addEditButtons(QBoxLayout* into, QWidget* card, const CardPlace& place, const QString& holder)
{
    EditButtons b;
    const QColor grey = AppTheme::current().onSurfaceVariant;
    b.up = iconButton(symbolIcon(Symbol::ArrowUp, grey), QStringLiteral("Nach oben"), card);
    b.down = iconButton(symbolIcon(Symbol::ArrowDown, grey), QStringLiteral("Nach unten"), card);
    b.edit = iconButton(symbolIcon(Symbol::Edit, grey), QStringLiteral("Bearbeiten"), card);
    b.remove = iconButton(officeSymbolIcon(OfficeSymbol::RemoveCircle, removeColor), QStringLiteral("Entfernen"), card);
    // Every card has the same four buttons, so the name tells them apart for assistive tools;
    // without a holder the tooltips remain as names.
    if (!holder.isEmpty()) {
        b.up->setAccessibleName(holder + QStringLiteral(" nach oben verschieben"));
        b.down->setAccessibleName(holder + QStringLiteral(" nach unten verschieben"));
        b.edit->setAccessibleName(holder + QStringLiteral(" bearbeiten"));
        b.remove->setAccessibleName(holder + QStringLiteral(" entfernen"));
    }
    b.up->setEnabled(!place.first);
    b.down->setEnabled(!place.last);
    for (auto* button : { b.up, b.down, b.edit, b.remove })
        into->addWidget(button);
    // A move builds the list anew; the keyboard goes to the same button of the moved card (or
    // to the other arrow, at an end of the list) instead of being lost.
    constexpr const char* kFocusAfterMove = "velunFocusAfterMove";
    // Held weakly, because the click handlers below keep a copy of it and must not write to a
    // screen that is gone.
    const QPointer<QWidget> screen = place.screen;
    // The key joins the row and the direction: for id 42, "42/u" is the up button and "42/d" the
    // down button.
    const auto keyOf = [id = place.id](bool up) { return QStringLiteral("%1/%2").arg(id).arg(up ? 'u' : 'd'); };
    // The list may be built more than once after one move (every cell it reads is refreshed),
    // so the wish holds for a short while rather than for one build.
    constexpr const char* kFocusAfterMoveUntil = "velunFocusAfterMoveUntil";
    // An id of 0 means that the card named no row, so it never claims the focus. Without an
    // earlier move the property is unset and reads as 0, which counts as expired.
    if (screen && place.id != 0
        && QDateTime::currentMSecsSinceEpoch() < screen->property(kFocusAfterMoveUntil).toLongLong()) {
        const QString pending = screen->property(kFocusAfterMove).toString();
        for (const bool up : { true, false }) {
            if (pending != keyOf(up))
                continue;
            // After "42/u" has brought the card to the top, its up button is disabled and could
            // not take the focus, so the down button gets it; the other direction works the same
            // way.
            QToolButton* target = up ? (b.up->isEnabled() ? b.up : b.down) : (b.down->isEnabled() ? b.down : b.up);
            focusWhenShown(target);
        }
    }
    const auto remember = [screen](const QString& key) {
        if (!screen)
            return;
        screen->setProperty(kFocusAfterMove, key);
        // The wish ends 2000 ms after the click, so a later rebuild for another reason does not
        // pull the focus back to this card.
        screen->setProperty(kFocusAfterMoveUntil, QDateTime::currentMSecsSinceEpoch() + 2000);
    };
    QObject::connect(b.up, &QToolButton::clicked, card, [moveUp = place.moveUp, remember, key = keyOf(true)] {
        // Stored before the move, so that a rebuild running within moveUp() already finds it.
        remember(key);
        if (moveUp)
            moveUp();
    });
    QObject::connect(b.down, &QToolButton::clicked, card, [moveDown = place.moveDown, remember, key = keyOf(false)] {
        remember(key);
        if (moveDown)
            moveDown();
    });
    return b;
}

HolderCardHead addHolderCardHead(QVBoxLayout* column, QWidget* card, ProviderContainer& container, const CardPlace& place,
    const QString& name, const QString& detail, const MemberData* member, const QColor& messageColor,
    const QString& headerName)
{
    HolderCardHead head;
    auto* upper = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(boldLabel(name, card));
    if (!detail.isEmpty())
        left->addWidget(plainLabel(detail, card));
    // A missing member is said in place of the activity; a member without an activity gets no line
    // at all.
    if (!member)
        left->addWidget(notFoundLabel(card));
    else if (member->activity && !member->activity->isEmpty())
        left->addWidget(greyLabel(*member->activity, card, true));
    // The stretch gives the text the spare width and keeps the buttons at the right edge.
    upper->addLayout(left, 1);
    auto* right = new QHBoxLayout;
    right->setAlignment(Qt::AlignTop);
    // Outside the edit mode the four pointers in `edits` stay null, so a card has to check them
    // before connecting.
    if (place.editMode)
        head.edits = addEditButtons(right, card, place, name);
    // Without a member there is nobody to call or to open, so the card gets no contact buttons and
    // does not react to a tap.
    if (member) {
        addContactButtons(right, *member, container, card, messageColor);
        openMemberCardOnTap(card, container, *member, { detail });
    }
    upper->addLayout(right);
    column->addLayout(upper);

    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().dividerColor.name()));
    column->addWidget(divider);
    head.header = new QPushButton(card);
    head.header->setObjectName(headerName);
    head.header->setFlat(true);
    head.header->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none; text-align: left;"
                                              " font-weight: bold; padding: 6px 0; }")
                                   .arg(AppTheme::current().ink(QColor(0x21, 0x21, 0x21)).name()));
    column->addWidget(head.header);
    return head;
}

void makeDanger(QPushButton* button)
{
    // This replaces any style sheet the button had before, so further styling has to come after it
    // or be part of it.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }").arg(removeColor.name()));
}

QPushButton* floatingAddButton(QWidget* screen, const QColor& color)
{
    auto* b = new QPushButton(QStringLiteral("+"), screen);
    b->setObjectName(QStringLiteral("addButton"));
    b->setToolTip(QStringLiteral("Hinzufügen"));
    b->setFixedSize(56, 56);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 16px; ")
                         .arg(color.name())
        + AppTheme::fontSizeCss(24) + QStringLiteral(" }"));
    // Raises it only above the widgets that exist now; placeFloatingButton() raises it again for
    // those added later.
    b->raise();
    return b;
}

void placeFloatingButton(QWidget* screen, QPushButton* button)
{
    // On a screen of 400 by 700 the 56 px button goes to 328, 628, which leaves 16 to the right
    // and below. No layout does this, so it has to be called on every resize.
    button->move(screen->width() - button->width() - 16, screen->height() - button->height() - 16);
    button->raise();
}

void tabToFloatingButtonLast(QWidget* screen, QPushButton* button)
{
    QWidget* last = nullptr;
    // The focus chain is a ring through the whole window, so the walk ends when it is back at
    // `screen`, and widgets outside the screen are skipped. The button itself is left out, as it
    // cannot be placed after itself.
    for (QWidget* w = screen->nextInFocusChain(); w && w != screen; w = w->nextInFocusChain()) {
        if (w != button && screen->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            last = w;
    }
    // With no other Tab stop on the screen the order stays as it is.
    if (last)
        QWidget::setTabOrder(last, button);
}

void closeScreenWithSuccess(QWidget* screen, const QString& message)
{
    // The screen below is looked up before the pop, because afterwards `screen` has no index any
    // more. The message goes there since `screen` is leaving. For the lowest screen, at index 0,
    // or without a navigator there is no such place and no message is shown.
    Navigator* nav = Navigator::of(screen);
    const int index = nav ? nav->indexOf(screen) : -1;
    QWidget* below = index > 0 ? nav->widget(index - 1) : nullptr;
    if (nav)
        nav->popScreen(screen);
    if (below)
        SnackBarUtils::showSuccessSnackBar(below, message);
}

FormDialog makeFormDialog(QWidget* parent, const QString& title)
{
    auto* dialog = new QDialog(parent);
    // The dialog deletes itself on closing, so the pointers in the returned FormDialog are valid
    // only until then. `confirm` stays null until finishFormDialog() creates the button.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumWidth(400);
    auto* column = addDialogFrame(dialog, title);
    return { dialog, column, nullptr };
}

void finishFormDialog(FormDialog& form, const QString& confirmLabel, std::function<QFuture<void>()> write,
    std::function<void()> after, QWidget* screenWidget, const QString& success)
{
    // The write may outlast the screen, so the screen is checked again before the success message.
    QPointer<QWidget> screen = screenWidget;
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), form.dialog);
    cancel->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a dialog are auto-default; without this, Enter in a field could press
    // "Abbrechen", which comes first.
    cancel->setAutoDefault(false);
    form.confirm = new QPushButton(confirmLabel, form.dialog);
    buttons->addWidget(cancel);
    buttons->addWidget(form.confirm);
    // The buttons go to the end of the column, so the form's fields have to be added before this
    // call.
    form.column->addLayout(buttons);
    guardDestructiveAnswer(cancel, form.confirm);
    // `form` belongs to the caller and may be gone when a button is clicked, so the handlers
    // capture the dialog pointer instead.
    QDialog* dialog = form.dialog;
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(form.confirm, &QPushButton::clicked, dialog, [dialog, write, after, screen, success] {
        // Both `write` and `after` are called unchecked and must not be empty. If the write fails,
        // `after` does not run and the dialog stays open with the input, so the user can try
        // again.
        whenDone(
            write(), dialog,
            [dialog, after, screen, success] {
                // The refreshes run before the dialog closes. The success message goes to the
                // screen, because accept() closes the dialog and with it any message shown there.
                after();
                dialog->accept();
                if (screen)
                    SnackBarUtils::showSuccessSnackBar(screen, success);
            },
            [dialog](const QString& error) { SnackBarUtils::showErrorSnackBar(dialog, QStringLiteral("Fehler: ") + error); });
    });
}

std::optional<QString> contactNumber(const MemberData& member)
{
    if (member.mobilePrivate)
        return member.mobilePrivate;
    return member.phonePrivate;
}

std::optional<QString> contactAddress(const MemberData& member)
{
    if (member.emailAih)
        return member.emailAih;
    return member.emailPrivate;
}

void withSettings(ProviderContainer& container, QObject* context, std::function<void(const SettingsData&)> then,
    std::function<void(const QString&)> onError)
{
    // With a loaded cell `then` runs before this function returns; otherwise it runs later.
    // Callers must not rely on either order.
    const AsyncValue<SettingsData> cached = container.read(settingsProvider);
    if (cached.hasData()) {
        // An exception from `then` goes to `onError` here as well, instead of unwinding into the
        // caller, for instance a click handler.
        try {
            then(cached.value());
        } catch (...) {
            onError(errorText(std::current_exception()));
        }
        return;
    }
    whenDone(container.read(databaseProvider)->getSettings(), context, std::move(then), std::move(onError));
}

QString emailSubject(const SettingsData& settings, const QString& key)
{
    // A group e-mail has no single member: member placeholders go, sender ones are filled.
    return TemplateService::fillSubject(EmailSubjects::fromJson(settings.emailSubjects).resolve(key), &settings);
}

void openMemberCardOnTap(QWidget* target, ProviderContainer& container, const MemberData& member, const QStringList& details)
{
    QStringList name { isolated(member.firstName) + QLatin1Char(' ') + isolated(member.lastName) };
    for (const QString& detail : details) {
        // A blank detail is left out, so that the name does not end in a stray comma. A card
        // without a detail passes an empty one.
        if (!detail.trimmed().isEmpty())
            name << isolated(detail);
    }
    // The member is copied, because the caller's object may be gone by the time of the tap. The
    // container is held by reference and has to outlive the card.
    makePressable(target, name.join(QStringLiteral(", ")),
                  [target, &container, member] { openMemberCard(target, container, member); });
}

namespace {

void sayWhenNotOpened(QFuture<bool> opened, QWidget* owner, const QString& message)
{
    // There are two ways to fail: a result of false shows the caller's message, while a failed
    // future shows its own error text.
    whenDone(std::move(opened), owner,
        [owner, message](bool done) {
            if (!done)
                SnackBarUtils::showErrorSnackBar(owner, message);
        },
        [owner](const QString& error) { SnackBarUtils::showErrorSnackBar(owner, QStringLiteral("Fehler: ") + error); });
}

} // namespace

void addContactButtons(
    QBoxLayout* row, const MemberData& member, ProviderContainer& container, QWidget* owner, const QColor& messageColor)
{
    // One number serves both the call and the message button; a member without a number gets
    // neither, and one without an address gets no e-mail button.
    if (const auto number = contactNumber(member)) {
        // The member lists' contact buttons: the program's symbols in its primary colour.
        // A link that no program took is said, with the number, as everywhere else.
        row->addWidget(new ContactButton(memberSymbolIcon(MemberSymbol::Phone, AppTheme::current().onSurface), QStringLiteral("Anrufen"),
            [n = *number, owner] {
                sayWhenNotOpened(UrlLauncherUtils::makePhoneCall(n), owner,
                    QStringLiteral("Anruf nicht möglich (kein Telefon-Programm). Nummer: ") + n);
            }, std::nullopt, owner));
        // The messenger is looked up at the click, not when the card is built, so a changed
        // setting applies to cards already shown. An invalid `messageColor`, which is the default,
        // is passed on as no colour.
        row->addWidget(new ContactButton(memberSymbolIcon(MemberSymbol::Chat, AppTheme::current().onSurface), QStringLiteral("Nachricht"),
            [n = *number, &container, owner] {
                withSettings(
                    container, owner,
                    [n, owner](const SettingsData& s) {
                        sayWhenNotOpened(UrlLauncherUtils::sendMessage(s.defaultMessenger, n), owner,
                            PhoneActionUtils::messageNotOpenedText(n));
                    },
                    [](const QString&) {});
            },
            messageColor.isValid() ? std::optional<QColor>(messageColor) : std::nullopt, owner));
    }
    if (const auto address = contactAddress(member)) {
        // The address is copied into the handler, since `address` ends with this block.
        row->addWidget(new ContactButton(memberSymbolIcon(MemberSymbol::Mail, AppTheme::current().onSurface), QStringLiteral("Email"),
            [a = *address, owner] { openEmailDraft(owner, a); }, std::nullopt, owner));
    }
}

} // namespace velun::office_ui
