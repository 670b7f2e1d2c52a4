// What goes over the accessibility bus beside Qt's own bridge: the change of an opened or closed
// part as a screen reader hears it, and the refusal of actions on windows behind a dialog. The
// bus is a direct connection to a peer in the test, under the name Qt's bridge gives its own.

#include "core/access/accessibility_bus.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/expansion_tile.h"
#include "domain/services/column_mapping_service.h"
#include "domain/providers/auditor_providers.h"
#include "domain/services/auditor_service.h"
#include "member_fixtures.h"
#include "presentation/offices/auditor_screen.h"
#include "presentation/import/column_resolution_dialog.h"
#include "presentation/import/widgets/field_row.h"
#include "presentation/offices/widgets/auditor_card.h"
#include "accessibility_probe.h"
#include "qstring_printer.h"
#include "screen_harness.h"

#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace velun;
using namespace velun::test;

namespace {

const QString kObjects = QStringLiteral("/org/a11y/atspi/accessible");

QString pathOf(QWidget* w)
{
    return kObjects + QLatin1Char('/') + QString::number(QAccessible::uniqueId(accessible(w)));
}

// The other end of the program's connection to the accessibility bus: hears the state changes
// the program sends and asks what a screen reader asks.
class BusPeer : public QObject {
    Q_OBJECT
public:
    BusPeer() : server_(QStringLiteral("unix:tmpdir=/tmp"))
    {
        server_.setAnonymousAuthenticationAllowed(true);
        connect(&server_, &QDBusServer::newConnection, this, [this](const QDBusConnection& c) {
            peer_ = std::make_unique<QDBusConnection>(c);
            for (const char* member : { "StateChanged", "ActiveDescendantChanged" })
                peer_->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                               QString::fromLatin1(member), this, SLOT(heard(QDBusMessage)));
        });
        program_ = QDBusConnection::connectToPeer(server_.address(), QStringLiteral("a11y"));
        processEventsUntil([this] { return peer_ && program_.isConnected(); });
    }
    ~BusPeer() override
    {
        QDBusConnection::disconnectFromPeer(QStringLiteral("a11y"));
        if (peer_)
            peer_->disconnectFromPeer(peer_->name());
    }

    bool isConnected() const { return peer_ && program_.isConnected(); }
    QDBusConnection& program() { return program_; }
    QList<QDBusMessage> stateChanges() const { return heard(QStringLiteral("StateChanged")); }
    QList<QDBusMessage> heard(const QString& member) const
    {
        QList<QDBusMessage> out;
        for (const QDBusMessage& m : heard_) {
            if (m.member() == member)
                out << m;
        }
        return out;
    }

    // Sends `member` of `interface` to what `target` stands for; the answer, or none.
    std::optional<QDBusMessage> ask(QWidget* target, const QString& interface, const QString& member,
                                    const QVariantList& arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QString(), pathOf(target), interface, member);
        call.setArguments(arguments);
        QDBusPendingCall pending = peer_->asyncCall(call);
        if (!processEventsUntil([&] { return pending.isFinished(); }))
            return std::nullopt;
        return pending.reply();
    }

public Q_SLOTS:
    void heard(const QDBusMessage& message) { heard_ << message; }

private:
    QDBusServer server_;
    QDBusConnection program_ { QString() };
    std::unique_ptr<QDBusConnection> peer_;
    QList<QDBusMessage> heard_;
};

// Stands for Qt's bridge: notes what reaches it and says "done".
class StandInBridge : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        reached << message.path() + QLatin1Char(' ') + message.member();
        connection.send(message.createReply(true));
        return true;
    }
    QStringList reached;
};

void addAuditorWithRecord(ScreenHarness& h)
{
    insertMembers(*h.database(), { memberRow("1", "Ada", "Berg") });
    const qint64 auditor = await(h.container().read(auditorServiceProvider)->addAuditor(QStringLiteral("1"), QDateTime::currentDateTime()));
    await(h.container().read(auditorServiceProvider)->addAuditRecord(auditor, QDateTime::currentDateTime(), std::nullopt));
}

} // namespace

// A heading that opens its part tells a screen reader over the bus that the part is now open,
// and closed again: the states "expanded" and "collapsed" of the heading's own object.
TEST(AccessibilityBus, ExpandersSendTheirOpeningAndClosing)
{
    BusPeer bus;
    ASSERT_TRUE(bus.isConnected());
    ScreenHarness h("bus-expanders");
    addAuditorWithRecord(h);
    QWidget page;
    auto* tile = new ExpansionTile(QIcon(), QStringLiteral("Benachrichtigungen"), false, &page);
    page.show();
    auto* auditors = h.push(new AuditorScreen(h.container()));
    ASSERT_TRUE(processEventsUntil([&] { return auditors->cards().size() == 1; }));
    const struct {
        const char* heading;
        QWidget* header;
    } cases[] = {
        { "Abschnitt einer Seite", tile->header() },
        { "Prüfungsdaten", auditors->cards().first()->recordsHeader() },
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(accessible(c.header)->state().expandable) << c.heading;
        // What was heard of this heading, as (state, new value).
        const auto heard = [&] {
            QStringList told;
            for (const QDBusMessage& m : bus.stateChanges()) {
                if (m.path() == pathOf(c.header))
                    told << m.arguments().value(0).toString() + QLatin1Char('=') + m.arguments().value(1).toString();
            }
            return told;
        };
        for (const bool open : { true, false }) {
            ASSERT_TRUE(doAccessibleAction(c.header, QAccessibleActionInterface::pressAction())) << c.heading;
            // A reader changes in the states it holds only those it is told of: the one that
            // ends goes first, so the heading is never heard both open and closed.
            const QStringList opened { QStringLiteral("collapsed=0"), QStringLiteral("expanded=1") };
            const QStringList expected
                = open ? opened : opened + QStringList { QStringLiteral("expanded=0"), QStringLiteral("collapsed=1") };
            EXPECT_TRUE(processEventsUntil([&] { return heard() == expected; }))
                << c.heading << ": " << heard().join(QStringLiteral(", ")).toStdString();
            EXPECT_EQ(accessible(c.header)->state().expanded, open) << c.heading;
        }
    }
}

namespace {

// The object an event names as its detail: a program's name on the bus and an object's path.
QAccessibleInterface* objectOf(const QDBusMessage& event)
{
    const QDBusArgument reference = qvariant_cast<QDBusVariant>(event.arguments().value(3)).variant().value<QDBusArgument>();
    QString service;
    QDBusObjectPath path;
    reference.beginStructure();
    reference >> service >> path;
    reference.endStructure();
    return QAccessible::accessibleInterface(path.path().section(QLatin1Char('/'), -1).toUInt());
}

} // namespace

// A closed drop-down changed by Down or Up tells a screen reader its new entry as the item it now
// stands on (its active descendant): of Qt's own news of the change (a new text, a new value)
// a screen reader speaks nothing. Only the focused box tells it; the boxes of "Spalten zuordnen"
// that the choice refills say nothing.
TEST(AccessibilityBus, ClosedDropDownTellsTheEntryItStandsOn)
{
    BusPeer bus;
    ASSERT_TRUE(bus.isConnected());
    ScreenReader reader;
    QWidget screen;
    screen.resize(900, 700);
    screen.show();
    const ColumnMatchResult missing = ColumnMappingService::checkMapping(ColumnMappingService::defaultStammdatenMapping(),
        { QStringLiteral("Mitgliedsnummer"), QStringLiteral("Vorname"), QStringLiteral("Nachname"), QStringLiteral("Ort") });
    auto* dialog = new ColumnResolutionDialog(missing, ColumnMappingService::stammdatenFieldLabels(), &screen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->activateWindow();
    QComboBox* box = dialog->row(QStringLiteral("memberId"))->comboBox();
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(processEventsUntil([&] { return box->hasFocus(); }));
    for (const Qt::Key key : { Qt::Key_Down, Qt::Key_Down, Qt::Key_Up }) {
        const qsizetype mark = bus.heard(QStringLiteral("ActiveDescendantChanged")).size();
        QTest::keyClick(box, key);
        const QString entry = box->currentText();
        ASSERT_FALSE(entry.isEmpty());
        QList<QDBusMessage> told;
        processEventsUntil([&] {
            told = bus.heard(QStringLiteral("ActiveDescendantChanged")).mid(mark);
            return !told.isEmpty();
        });
        QApplication::processEvents();
        told = bus.heard(QStringLiteral("ActiveDescendantChanged")).mid(mark);
        ASSERT_EQ(told.size(), 1) << entry.toStdString();
        EXPECT_EQ(told.first().path(), pathOf(box)) << entry.toStdString();
        QAccessibleInterface* item = objectOf(told.first());
        ASSERT_NE(item, nullptr) << entry.toStdString();
        EXPECT_EQ(item->text(QAccessible::Name), entry);
        EXPECT_EQ(item->parent() ? item->parent()->object() : nullptr, static_cast<QObject*>(box->view())) << entry.toStdString();
    }
    dialog->close();
}

// While a question is open, a screen reader can read the screen behind it but not act on it:
// "Zurück" behind "Kassenprüfer entfernen?" is refused with "not done", while the question's own
// buttons and, once the question is answered, the screen take their actions again.
TEST(AccessibilityBus, WindowsBehindADialogTakeNoAction)
{
    BusPeer bus;
    ASSERT_TRUE(bus.isConnected());
    StandInBridge bridge;
    ASSERT_TRUE(bus.program().registerVirtualObject(kObjects, &bridge, QDBusConnection::SubPath));
    guardActionsBehindDialogs();
    ScreenHarness h("bus-guard");
    addAuditorWithRecord(h);
    auto* auditors = h.push(new AuditorScreen(h.container()));
    ASSERT_TRUE(processEventsUntil([&] { return auditors->cards().size() == 1; }));
    QToolButton* back = auditors->appBar()->backButton();
    QFuture<bool> answer = ConfirmDialog::ask(auditors, QStringLiteral("Kassenprüfer entfernen?"),
        QStringLiteral("Ada Berg wird als Kassenprüfer entfernt."), QStringLiteral("Abbrechen"), QStringLiteral("Entfernen"));
    auto* question = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(question, nullptr);

    const QString action = QStringLiteral("org.a11y.atspi.Action");
    const struct {
        const char* what;
        QWidget* target;
        QString interface;
        QString member;
        QVariantList arguments;
        bool acts;
    } cases[] = {
        { "Zurück pressed", back, action, QStringLiteral("DoAction"), { 0 }, false },
        { "a card's header pressed", auditors->cards().first()->recordsHeader(), action, QStringLiteral("DoAction"), { 0 }, false },
        { "the focus taken", back, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GrabFocus"), {}, false },
        { "Zurück read", back, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRole"), {}, true },
        { "Zurück's actions listed", back, action, QStringLiteral("GetActions"), {}, true },
        { "Abbrechen in the question", question->noButton(), action, QStringLiteral("DoAction"), { 0 }, true },
    };
    for (const auto& c : cases) {
        bridge.reached.clear();
        const std::optional<QDBusMessage> reply = bus.ask(c.target, c.interface, c.member, c.arguments);
        ASSERT_TRUE(reply.has_value()) << c.what;
        EXPECT_EQ(reply->type(), QDBusMessage::ReplyMessage) << c.what;
        EXPECT_EQ(!bridge.reached.isEmpty(), c.acts) << c.what;
        if (!c.acts) {
            EXPECT_FALSE(reply->arguments().value(0).toBool()) << c.what;
        }
    }
    EXPECT_TRUE(question->isVisible());

    question->noButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return answer.isFinished(); }));
    bridge.reached.clear();
    ASSERT_TRUE(bus.ask(back, action, QStringLiteral("DoAction"), { 0 }).has_value());
    EXPECT_EQ(bridge.reached, QStringList { pathOf(back) + QStringLiteral(" DoAction") });
    bus.program().unregisterObject(kObjects, QDBusConnection::UnregisterTree);
}

// Which windows lie behind a dialog: a question over a sheet over the main window leaves only
// the question free; answered, the sheet is free again.
TEST(AccessibilityBus, OnlyTheTopDialogAndWhatItOpensAreFree)
{
    ScreenHarness h("bus-behind");
    QFuture<bool> sheetAnswer = ConfirmDialog::ask(h.window(), QStringLiteral("Bogen"), QStringLiteral("Text"),
        QStringLiteral("Abbrechen"), QStringLiteral("Weiter"));
    auto* sheet = ScreenHarness::waitForDialog<ConfirmDialog>();
    ASSERT_NE(sheet, nullptr);
    QFuture<bool> questionAnswer = ConfirmDialog::ask(sheet, QStringLiteral("Frage"), QStringLiteral("Text"),
        QStringLiteral("Abbrechen"), QStringLiteral("Löschen"));
    ConfirmDialog* question = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<ConfirmDialog*>(w); d && d != sheet && d->isVisible())
                question = d;
        }
        return question != nullptr;
    }));
    const auto behind = [](QWidget* w) { return isBehindModalDialog(accessible(w)); };
    EXPECT_TRUE(behind(h.home()));
    EXPECT_TRUE(behind(sheet->yesButton()));
    EXPECT_FALSE(behind(question->yesButton()));
    question->noButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return questionAnswer.isFinished(); }));
    EXPECT_FALSE(behind(sheet->yesButton()));
    EXPECT_TRUE(behind(h.home()));
    sheet->noButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return sheetAnswer.isFinished(); }));
    EXPECT_FALSE(behind(h.home()));
}

#include "accessibility_bus_test.moc"
