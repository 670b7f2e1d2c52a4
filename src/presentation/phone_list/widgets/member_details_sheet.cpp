/*
 * Builds the sheet of one member and turns its controls into writes through the services. The
 * constructor lays everything out once from content_, and the history is not rebuilt later. So
 * addCall, setDocuments and deleteCall invalidate the providers they affect and close the sheet,
 * while assign keeps it open and redraws the delegate row through showDelegate. The four share
 * busy_, which is set before a write starts and turns away a second one until fail or a successful
 * assign clears it.
 */
#include "presentation/phone_list/widgets/member_details_sheet.h"

#include "core/theme/app_theme.h"
#include "core/utils/isolated_text.h"
#include "core/widgets/line_edit_icon.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/utils/isolated_text.h"
#include "core/widgets/button_text.h"
#include "core/widgets/line_edit_icon.h"
#include "core/widgets/menu_button.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/switch_tile.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/phone_list_providers.h"
#include "presentation/phone_list/delegate_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kGreen(0x43, 0xA0, 0x47);
const QColor kOrange(0xFB, 0x8C, 0x00);
const QColor kDarkOrange(0xE6, 0x51, 0x00);

// Names, notes and delegates are stored text, so they are shown literally and never read as rich
// text.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A disc in the colour at 20 % opacity with the person symbol on top. The 14 pixel symbol sits at
// 5, since (24 - 14) / 2 = 5. The painter is ended before the pixmap is copied into the icon.
QIcon badgeIcon(const QColor& colour)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(DelegateColors::withOpacity(colour, 0.2));
    p.drawEllipse(QRectF(0, 0, 24, 24));
    symbolIcon(Symbol::Person, colour).paint(&p, QRect(5, 5, 14, 14));
    p.end();
    return QIcon(pm);
}

} // namespace

QString MemberDetailsSheet::callText(const PhoneCallRecordData& record)
{
    return record.callDate.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" – ")
        + record.callDate.toString(QStringLiteral("HH:mm")) + (record.reached ? QString() : QStringLiteral("  (nicht erreicht)"));
}

MemberDetailsSheet::MemberDetailsSheet(ProviderContainer& container, Content content, QWidget* parent)
    : BottomSheet(parent, 0.85), container_(container), content_(std::move(content))
{
    // Refers into content_, because the parameter has been moved from by now. The lambdas below
    // reach content_ through `this`, not through these locals.
    const MemberData& m = content_.member;
    const QColor accent = content_.accent;
    setWindowTitle(isolated(m.firstName) + QLatin1Char(' ') + isolated(m.lastName));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    handle_ = makeGrabHandle(this);
    handle_->setCursor(Qt::SizeVerCursor);
    // Sends the handle's mouse events through eventFilter(), which resizes the sheet.
    handle_->installEventFilter(this);
    outer->addWidget(handle_);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The second selector reaches the body through the viewport, so the sheet's own background
    // shows behind the content.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(12);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto* name = plainLabel(isolated(m.firstName) + QLatin1Char(' ') + isolated(m.lastName), body);
    name->setObjectName(QStringLiteral("name"));
    QFont nf = name->font();
    nf.setPointSizeF(AppTheme::textPoints(20));
    nf.setBold(true);
    name->setFont(nf);
    column->addWidget(name);
    if (m.ogName && !m.ogName->isEmpty()) {
        auto* og = plainLabel(QStringLiteral("OG: ") + *m.ogName, body);
        og->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()));
        column->addWidget(og);
    }

    note_ = new QLineEdit(body);
    note_->setObjectName(QStringLiteral("note"));
    note_->setPlaceholderText(QStringLiteral("Notiz zum Anruf (optional)"));
    note_->setAccessibleName(QStringLiteral("Notiz zum Anruf"));
    addLeadingIcon(note_, symbolIcon(Symbol::Notes, kGrey), QStringLiteral("Notiz"));
    column->addWidget(note_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    reached_ = new QPushButton(symbolIcon(Symbol::CallReceived, Qt::white), QStringLiteral("Erreicht"), body);
    reached_->setObjectName(QStringLiteral("reached"));
    reached_->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                                           " border-radius: 8px; padding: 10px; }")
                                .arg(accent.name()));
    missed_ = new QPushButton(symbolIcon(Symbol::CallMissed, Qt::white), QStringLiteral("Nicht erreicht"), body);
    missed_->setObjectName(QStringLiteral("missed"));
    missed_->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none;"
                                          " border-radius: 8px; padding: 10px; }")
                               .arg(kDarkOrange.name()));
    // Push buttons in a dialog are auto-default, so Return in the note field would click one of
    // them. With this off, Return there records no call.
    for (QPushButton* b : { reached_, missed_ }) {
        b->setAutoDefault(false);
        buttons->addWidget(b, 1);
    }
    connect(reached_, &QPushButton::clicked, this, [this] { addCall(true); });
    connect(missed_, &QPushButton::clicked, this, [this] { addCall(false); });
    column->addLayout(buttons);

    auto* docsRow = new QHBoxLayout;
    auto* docsIcon = new QLabel(body);
    docsIcon->setPixmap(symbolIcon(Symbol::Document, content_.hasDocuments ? kGreen : kGrey).pixmap(22, 22));
    docsRow->addWidget(docsIcon);
    docsRow->addWidget(plainLabel(QStringLiteral("Unterlagen vorhanden"), body), 1);
    documents_ = new ToggleSwitch(body);
    documents_->setObjectName(QStringLiteral("documents"));
    documents_->setAccessibleName(QStringLiteral("Unterlagen vorhanden"));
    documents_->setAccentColor(accent);
    documents_->setCheckable(true);
    // Set before toggled is connected; the other way round, opening the sheet for a member with
    // documents would already start a write.
    documents_->setChecked(content_.hasDocuments);
    connect(documents_, &QAbstractButton::toggled, this, [this](bool on) { setDocuments(on); });
    docsRow->addWidget(documents_);
    column->addLayout(docsRow);

    // Without delegates to choose from, the whole row is left out and its pointers stay null, even
    // when content_.delegate is set. Code that uses them has to check, as showDelegate() does.
    if (!content_.delegates.isEmpty()) {
        auto* row = new QHBoxLayout;
        delegateIcon_ = new QLabel(body);
        row->addWidget(delegateIcon_);
        delegateText_ = plainLabel(QString(), body);
        delegateText_->setObjectName(QStringLiteral("delegate"));
        row->addWidget(delegateText_, 1);
        delegateButton_ = new MenuButton(body);
        delegateButton_->setObjectName(QStringLiteral("assignDelegate"));
        delegateButton_->setIcon(symbolIcon(Symbol::Edit, accent));
        delegateButton_->setAutoRaise(true);
        delegateButton_->setToolTip(QStringLiteral("Delegierten zuweisen"));
        delegateButton_->setAccessibleName(QStringLiteral("Delegierten zuweisen"));
        menu_ = new QMenu(delegateButton_);
        QAction* none = menu_->addAction(QStringLiteral("Keine Zuweisung"));
        // An empty id stands for no delegate, both in the service call and in the update that
        // follows it.
        connect(none, &QAction::triggered, this, [this] { assign(std::nullopt); });
        menu_->addSeparator();
        for (const DelegateData& d : content_.delegates) {
            const QColor colour = DelegateColors::toColor(d.color, accent.rgba());
            QAction* a = menu_->addAction(badgeIcon(colour), buttonText(d.name));
            a->setData(d.id);
            // Copied, because the action can be triggered long after the loop variable is gone.
            const qint64 id = d.id;
            connect(a, &QAction::triggered, this, [this, id] { assign(id); });
        }
        delegateButton_->setMenu(menu_);
        row->addWidget(delegateButton_);
        column->addLayout(row);
        // Fills the icon and the label, which were created empty above; both must exist by now.
        showDelegate();
    }

    auto* line = new QFrame(body);
    line->setProperty("variant", QStringLiteral("divider"));
    line->setFixedHeight(1);
    column->addWidget(line);
    // Counts the calls given at opening, so three calls read "Anruf-Historie (3)". It needs no
    // update later because recording or deleting a call closes the sheet.
    heading_ = plainLabel(QStringLiteral("Anruf-Historie (") + QString::number(content_.calls.size()) + QLatin1Char(')'),
                          body);
    heading_->setObjectName(QStringLiteral("historyHeading"));
    QFont hf = heading_->font();
    hf.setBold(true);
    heading_->setFont(hf);
    column->addWidget(heading_);

    if (content_.calls.isEmpty()) {
        auto* none = plainLabel(QStringLiteral("Noch keine Anrufe verzeichnet"), body);
        none->setObjectName(QStringLiteral("noCalls"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: %1; font-style: italic;").arg(AppTheme::current().mutedText.name()));
        column->addWidget(none);
    }
    // Rows follow the order of content_.calls, and deletes_ is filled in the same order, so button
    // i belongs to call i.
    for (const PhoneCallRecordData& r : content_.calls) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(body);
        icon->setPixmap(symbolIcon(r.reached ? Symbol::CallReceived : Symbol::CallMissed, r.reached ? accent : kOrange)
                            .pixmap(20, 20));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(plainLabel(callText(r), body));
        // Only a call with a note gets the second line. It wraps, so a long note makes the row
        // taller, while the icon and the delete button stay at its top.
        if (r.notes) {
            auto* note = plainLabel(*r.notes, body);
            note->setWordWrap(true);
            note->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().ink(QColor(0x616161)).name()));
            texts->addWidget(note);
        }
        row->addLayout(texts, 1);
        auto* del = new QToolButton(body);
        del->setObjectName(QStringLiteral("deleteCall"));
        del->setIcon(symbolIcon(Symbol::Delete, QColor(0xE5, 0x39, 0x35)));
        del->setAutoRaise(true);
        del->setToolTip(QStringLiteral("Löschen"));
        // Names the call as well as the action; otherwise a screen reader would read the same
        // words for every delete button.
        del->setAccessibleName(QStringLiteral("Anruf löschen: ") + callText(r));
        // The button keeps the record's id rather than its position or a reference to the loop
        // variable.
        const qint64 id = r.id;
        connect(del, &QToolButton::clicked, this, [this, id] { deleteCall(id); });
        deletes_.append(del);
        row->addWidget(del, 0, Qt::AlignTop);
        column->addLayout(row);
    }
    column->addStretch(1);
}

// Uses the window around the parent, not the parent itself, which may be only a part of it. A
// window 800 pixels high gives a sheet 440 high.
QSize MemberDetailsSheet::sizeHint() const
{
    // Opens at 55 % of the window's height.
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr)
        return { window->width(), int(window->height() * 0.55) };
    // Without a parent there is no window to measure, so the base class decides.
    return BottomSheet::sizeHint();
}

// Handles a drag in three steps: the press stores the start position and height, each move
// computes the height from those two, and the release ends it. These events are consumed;
// everything else goes on to the base class.
bool MemberDetailsSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Dragging the handle moves the sheet's top edge between 30 % and 85 % of the window.
    if (watched == handle_) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The position is taken on the screen, since the handle moves along with the sheet and
            // a position inside it would shift during the drag.
            dragStartY_ = static_cast<QMouseEvent*>(event)->globalPosition().y();
            dragStartHeight_ = height();
            return true;
        }
        // A start height above 0 also means that a drag is going on, so moves without a press
        // before them are left alone.
        if (event->type() == QEvent::MouseMove && dragStartHeight_ > 0) {
            QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
            if (!window)
                return true;
            const qreal dy = static_cast<QMouseEvent*>(event)->globalPosition().y() - dragStartY_;
            // Upward movement makes dy negative and the sheet taller. From 440 pixels, 100 up
            // gives 440 + 100 = 540; in a window of 800 the result stays between 240 and 680.
            const int h = qBound(int(window->height() * 0.3), int(dragStartHeight_ - dy), int(window->height() * 0.85));
            const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
            // Keeps the lower edge on the window's and moves only the top. QRect::bottom() is one
            // less than top plus height, hence the + 1: a window from 100 with height 800 has
            // bottom 899, so a height of 540 puts the top at 360 and the edge at 900.
            setGeometry(area.left(), area.bottom() + 1 - h, area.width(), h);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            // Back to 0, so later moves over the handle do not resize the sheet.
            dragStartHeight_ = 0;
            return true;
        }
    }
    return BottomSheet::eventFilter(watched, event);
}

// Read anew for each write that needs it, so a write uses the view active at that moment, not the
// one at opening.
QString MemberDetailsSheet::dataMode() const
{
    return container_.read(activeViewProvider);
}

// The common end of every failed write. Clearing busy_ makes the controls work again, and the
// sheet stays open for another try.
void MemberDetailsSheet::fail(const QString& error)
{
    busy_ = false;
    SnackBarUtils::showErrorSnackBar(parentWidget(), QStringLiteral("Fehler: ") + error);
}

// Brings the row in line with content_.delegate; called once while building and again after each
// successful assignment.
void MemberDetailsSheet::showDelegate()
{
    if (!delegateText_)
        return;
    const QColor colour = content_.delegate ? DelegateColors::toColor(content_.delegate->color, content_.accent.rgba())
                                            : kGrey;
    delegateIcon_->setPixmap(symbolIcon(Symbol::Person, colour).pixmap(22, 22));
    if (content_.delegate) {
        delegateText_->setText(QStringLiteral("Delegiert an: ") + content_.delegate->name);
        // Removes the muted colour that the other branch may have set earlier.
        delegateText_->setStyleSheet(QString());
    } else {
        delegateText_->setText(QStringLiteral("Nicht delegiert"));
        delegateText_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()));
    }
}

// Stores a call with the text of the note field. busy_ stays set after success, so a second click
// while the sheet closes cannot record the call twice.
void MemberDetailsSheet::addCall(bool reached)
{
    if (busy_)
        return;
    busy_ = true;
    const QString note = note_->text().trimmed();
    // A note of nothing but spaces is stored as no note, and the history then shows no empty line
    // for it.
    const std::optional<QString> notes = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    try {
        whenDone(
            container_.read(phoneListServiceProvider)->addCallRecord(content_.member.memberId, dataMode(), notes, reached),
            this,
            [this, reached] {
                // Runs even if the sheet was hidden in the meantime: the call is stored, so the
                // lists must be read again and listeners told. Only accept() depends on the sheet
                // still being visible.
                container_.invalidate(phoneCallRecordsProvider);
                container_.invalidate(phoneListEntriesProvider);
                Q_EMIT callRecorded(reached);
                if (isVisible())
                    accept();
            },
            [this](const QString& e) { fail(e); });
    } catch (const std::exception& e) {
        // Reached when reading the service or starting the call throws; without it busy_ would
        // stay set and block every later write.
        fail(QString::fromUtf8(e.what()));
    }
}

void MemberDetailsSheet::setDocuments(bool on)
{
    if (busy_)
        return;
    busy_ = true;
    try {
        whenDone(
            container_.read(phoneListServiceProvider)->setDocuments(content_.member.memberId, dataMode(), on), this,
            [this] {
                // The flag belongs to the list entries, so the call records are not invalidated.
                container_.invalidate(phoneListEntriesProvider);
                if (isVisible())
                    accept();
            },
            [this](const QString& e) {
                // The switch shows what the store holds.
                const QSignalBlocker block(documents_);
                // Signals are blocked so that this reset does not enter setDocuments() as a new
                // request. content_.hasDocuments still holds the old value, since the sheet never
                // changes it.
                documents_->setChecked(content_.hasDocuments);
                fail(e);
            });
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

// Assigns a delegate, or none for an empty id. content_ changes only after the write succeeded, so
// a failure leaves the row showing the old delegate.
void MemberDetailsSheet::assign(std::optional<qint64> delegateId)
{
    if (busy_)
        return;
    busy_ = true;
    try {
        whenDone(
            container_.read(delegateServiceProvider)->assignDelegate(content_.member.memberId, delegateId, dataMode()),
            this,
            [this, delegateId] {
                // Cleared here because the sheet stays open and the next choice must get through.
                busy_ = false;
                // Emptied before the search, so an empty id ends as "Nicht delegiert" and an old
                // delegate cannot remain.
                content_.delegate.reset();
                for (const DelegateData& d : content_.delegates) {
                    if (delegateId && d.id == *delegateId)
                        content_.delegate = d;
                }
                showDelegate();
                container_.invalidate(phoneListEntriesProvider);
                // The assignment also changes how many members a delegate has, so those counts are
                // read again.
                container_.invalidate(delegateMemberCountsProvider);
            },
            [this](const QString& e) { fail(e); });
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

// Deletes by record id. Closing afterwards spares taking the row out of the history and correcting
// the count in its heading.
void MemberDetailsSheet::deleteCall(qint64 id)
{
    if (busy_)
        return;
    busy_ = true;
    try {
        whenDone(
            container_.read(phoneListServiceProvider)->deleteCallRecord(id), this,
            [this] {
                container_.invalidate(phoneCallRecordsProvider);
                if (isVisible())
                    accept();
            },
            [this](const QString& e) { fail(e); });
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

} // namespace velun
