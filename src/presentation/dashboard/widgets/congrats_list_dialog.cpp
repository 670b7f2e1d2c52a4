/*
 * Provides the frame of a list dialog: a derived class adds and fills the header, calls addBody,
 * and then switches between the body's states. The body is a stack of three pages, for loading, a
 * message and the list; errors and the empty note share the message page. None of the show
 * functions may run before addBody, which creates the widgets they use. A generation counter lets
 * buildEntries discard a result that a later state has overtaken.
 */
#include "presentation/dashboard/widgets/congrats_list_dialog.h"

#include "core/utils/isolated_text.h"
#include "core/errors/app_exception.h"
#include "core/widgets/loading_indicator.h"
#include "core/widgets/symbol_icon.h"
#include "data/database/tables/members_table.h"
#include "presentation/dashboard/congrats_actions.h"
#include "presentation/dashboard/widgets/congrats_list.h"

#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

CongratsListDialog::CongratsListDialog(ProviderContainer& container, const QColor& color, const QString& windowTitle,
                                       QWidget* parent)
    : QDialog(parent)
    , container_(container)
    , color_(color)
    , screen_(parent)
{
    setWindowTitle(windowTitle);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

QFrame* CongratsListDialog::addHeader(const QString& objectName)
{
    auto* header = new QFrame(this);
    header->setObjectName(objectName);
    header->setProperty("velunColouredBar", true);
    // The rule selects the header by its object name, so the background is not passed on to the
    // labels and buttons inside it.
    header->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(objectName, color_.name()));
    column_->addWidget(header);
    return header;
}

QLabel* CongratsListDialog::headerTitle(const QString& text, QWidget* header)
{
    auto* title = new QLabel(text, header);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.3);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: white;"));
    return title;
}

QToolButton* CongratsListDialog::headerButton(const QIcon& icon, const QString& tip, QWidget* header)
{
    auto* b = new QToolButton(header);
    b->setIcon(icon);
    b->setIconSize(QSize(22, 22));
    b->setAutoRaise(true);
    b->setToolTip(tip);
    return b;
}

QToolButton* CongratsListDialog::addCloseButton(QWidget* header)
{
    close_ = headerButton(symbolIcon(Symbol::Close, Qt::white), QStringLiteral("Schließen"), header);
    connect(close_, &QToolButton::clicked, this, &QDialog::reject);
    return close_;
}

void CongratsListDialog::addBody()
{
    body_ = new QStackedWidget(this);
    // The loading page has to be added first: showLoading finds it by index 0, while the other
    // pages are found by pointer.
    body_->addWidget(new LoadingIndicator(QString(), body_));
    message_ = new QLabel(body_);
    // Error texts can contain characters that look like markup; plain text shows them as they are.
    message_->setTextFormat(Qt::PlainText);
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    body_->addWidget(message_);
    list_ = new CongratsListView(color_, body_);
    // The name is copied from the window title as it stands now; a later change of the title does
    // not reach the list.
    list_->setAccessibleName(windowTitle());
    body_->addWidget(list_);
    column_->addWidget(body_, 1);
    connect(list_, &CongratsListView::actionTriggered, this, [this](int source, const QString& key) { onAction(source, key); });
    connect(list_, &CongratsListView::personTriggered, this, [this](int source) { onPerson(source); });
}

void CongratsListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // For a window of 1000 by 700 the dialog becomes 600 by 560 and sits 200 from its left and 70
    // from its top. The maximum is set before the resize, which is clipped to it, and the move
    // comes last because it uses the resulting width. Without a parent the dialog keeps its own
    // size and place.
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
        const int height = int(window->height() * 0.8);
        setMaximumSize(600, height);
        resize(std::min(600, window->width()), height);
        move(window->mapToGlobal(QPoint((window->width() - width()) / 2, (window->height() - height) / 2)));
    }
}

QString CongratsListDialog::message() const
{
    return message_->text();
}

void CongratsListDialog::showError(const std::exception_ptr& error)
{
    // The counter is raised here and not in showErrorText, which also reports the failure of a
    // build that is still the current one.
    ++generation_;
    showErrorText(errorText(error));
}

void CongratsListDialog::showErrorText(const QString& text)
{
    state_ = QStringLiteral("error");
    message_->setText(QStringLiteral("Fehler: ") + text);
    body_->setCurrentWidget(message_);
}

void CongratsListDialog::showLoading()
{
    // buildEntries calls this first and then notes the number. If one build notes 1 and the next
    // 2, the first finds 2 on its return and its result is dropped.
    ++generation_;
    state_ = QStringLiteral("loading");
    body_->setCurrentIndex(0);
}

void CongratsListDialog::showEmpty(const QString& text)
{
    // Makes a build still under way stale, so that its rows cannot replace the note later.
    ++generation_;
    state_ = QStringLiteral("empty");
    message_->setText(text);
    body_->setCurrentWidget(message_);
}

void CongratsListDialog::showEntries(QList<CongratsEntry> entries)
{
    // The counter stays as it is: showing a list does not make a running build stale.
    state_ = QStringLiteral("list");
    list_->setEntries(std::move(entries));
    body_->setCurrentWidget(list_);
}

void CongratsListDialog::addPerson(CongratsEntry& entry, const MemberData& member)
{
    entry.lines.append({isolated(member.firstName) + u' ' + isolated(member.lastName), CongratsEntry::LineStyle::Name});
}

void CongratsListDialog::addContactActions(CongratsEntry& entry, const MemberData& member)
{
    // Either number allows a call, but a message needs the mobile one: a member with only
    // phonePrivate gets "call" and no "message". With none of the fields set, the row has no
    // button strip.
    if (member.mobilePrivate || member.phonePrivate)
        entry.actions.append({QStringLiteral("call"), QStringLiteral("Anrufen"), DashboardIcon::Phone});
    if (member.mobilePrivate)
        entry.actions.append({QStringLiteral("message"), QStringLiteral("Nachricht"), DashboardIcon::Chat});
    if (member.emailPrivate || member.emailAih)
        entry.actions.append({QStringLiteral("email"), QStringLiteral("Email"), DashboardIcon::Mail});
}

void CongratsListDialog::openCard(MemberData member)
{
    // Closing can lead to the dialog's deletion, so what the card needs is taken out of the
    // members first. The member comes by value for the same reason, as the caller's copy may
    // belong to the dialog.
    QWidget* screen = screen_;
    ProviderContainer& container = container_;
    close();
    congrats::openMemberCard(screen, container, member);
}

} // namespace velun
