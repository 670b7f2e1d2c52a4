// Every field that searches members, used as a person does: texts typed key by key and texts
// pasted from elsewhere (no-break spaces, tabs, decomposed umlauts, fullwidth letters), against
// names stored plainly and names that an import stored in those forms; names with letters a
// German keyboard lacks, typed with the letters it has.

#include "domain/models/delegation_export_field.h"
#include "domain/providers/member_providers.h"
#include "domain/services/column_mapping_service.h"
#include "domain/services/csv_import_service.h"
#include "domain/services/delegation_export_service.h"
#include "presentation/communication/group_email_screen.h"
#include "presentation/member/member_list_screen.h"
#include "presentation/member/widgets/add_sbv_sheet.h"
#include "presentation/offices/add_board_member_screen.h"
#include "presentation/offices/board_screen.h"
#include "presentation/offices/widgets/member_picker.h"
#include "presentation/phone_list/delegation_import_screen.h"
#include "presentation/phone_list/phone_list_screen.h"
#include "presentation/phone_list/widgets/imported_member_model.h"

#include "qstring_printer.h"
#include "screen_harness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace velun;
using test::await;
using test::ScreenHarness;

namespace {

struct Stored {
    const char* id;
    const char* first;
    const char* last;
};

// Plain names and the same kinds of names as other programs write them.
const Stored kStored[] = {
    { "101", "Berta", "Braun" },
    { "102", "Hans", "M\u00FCller" },
    { "103", "J\u00F6rg", "Mu\u0308ller" },           // "u" + combining diaeresis
    { "104", "Karl", "Zi\u00ADegler" },               // soft hyphen
    { "105", "Anna\u00A0Maria", "Schulz" },           // no-break space
    { "106", "Eva", "\uFF2C\uFF45\uFF48\uFF4D\uFF41\uFF4E\uFF4E" }, // fullwidth
    { "107", "Peter", "Ziegler" },
    // Letters a German keyboard lacks.
    { "108", "\u0130lker", "Y\u0131lmaz" },
    { "109", "Tereza", "Dvo\u0159\u00E1kov\u00E1" },
    { "110", "Agnieszka", "\u0141\u00F3d\u017A" },
    { "111", "Th\u1ECB Lan", "Nguy\u1EC5n" },
    { "112", "\u00D8ystein", "\u00D8vergaard" },
};

enum class Input { typed, pasted };

struct Query {
    const char* text;
    Input input;
    QStringList found;
    bool firstThenLast = false; // names the first name before the last one
};

const Query kQueries[] = {
    { "Braun", Input::typed, { "101" } },
    { "Braun\u00A0", Input::pasted, { "101" } },
    { "Berta\u00A0Braun", Input::pasted, { "101" }, true },
    { "Braun ", Input::typed, { "101" } },
    { "\tBraun", Input::pasted, { "101" } },
    { "Braun\t", Input::pasted, { "101" } },
    { "\uFF22\uFF52\uFF41\uFF55\uFF4E", Input::typed, { "101" } },
    { "Mu\u0308ller", Input::pasted, { "102", "103" } },
    { "M\u00FCller", Input::typed, { "102", "103" } },
    { "Ziegler", Input::typed, { "104", "107" } },
    { "Anna Maria", Input::typed, { "105" } },
    { "Lehmann", Input::typed, { "106" } },
    // As a German keyboard types them; the umlaut stays a letter of its own.
    { "Ilker", Input::typed, { "108" } },
    { "YILMAZ", Input::typed, { "108" } },
    { "Ilker Yilmaz", Input::typed, { "108" }, true },
    { "Dvorakova", Input::typed, { "109" } },
    { "Lodz", Input::typed, { "110" } },
    { "Nguyen", Input::typed, { "111" } },
    { "Thi Lan", Input::typed, { "111" } },
    { "Overgaard", Input::typed, { "112" } },
    { "Oystein", Input::typed, { "112" } },
    { "Muller", Input::typed, {} },
    { "Nguy\u1EC5n", Input::typed, { "111" } },
};

QByteArray memberFile()
{
    const ColumnMapping mapping = ColumnMappingService::defaultStammdatenMapping();
    QStringList lines;
    QStringList headers;
    for (const auto& [key, header] : mapping)
        headers << header;
    lines << headers.join(u';');
    for (const Stored& s : kStored) {
        QStringList cells;
        for (const auto& [key, header] : mapping) {
            cells << (key == u"memberId" ? QString::fromUtf8(s.id)
                    : key == u"firstName" ? QString::fromUtf8(s.first)
                    : key == u"lastName"  ? QString::fromUtf8(s.last)
                                          : QString());
        }
        lines << cells.join(u';');
    }
    return (lines.join(u'\n') + u'\n').toUtf8();
}

// Brings the members in through the master-data import, as a group's file would.
void importMembers(ScreenHarness& h)
{
    CsvImportService service(h.database());
    const ImportResult result = await(service.importStammdatenWithMapping(memberFile(),
        QStringLiteral("20240115_OG Test_all.csv"), QStringLiteral("og"), QDateTime(QDate(2024, 1, 15), QTime(0, 0)),
        QStringLiteral("OG Test"), ColumnMappingService::defaultStammdatenMapping()));
    ASSERT_TRUE(result.success) << result.errorMessage.value_or(QString()).toStdString();
}

// One key event per character, carrying its text, as a keyboard or an input method sends it.
void type(QLineEdit* field, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype units = text[i].isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, text.mid(i, units), Qt::NoModifier);
        i += units - 1;
    }
}

void paste(QLineEdit* field, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

QString shown(const QString& text)
{
    QString out;
    for (QChar c : text)
        out += c.unicode() < 0x7f && c.unicode() >= 0x20 ? QString(c) : QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QChar(u'0'));
    return out;
}

// One search field of the program and how to read the members it finds, once they are shown.
struct Field {
    QString name;
    QLineEdit* edit = nullptr;
    std::function<QStringList()> found;
    bool lastThenFirst = false; // searches the name as "last, first"
};

QStringList sorted(QStringList ids)
{
    ids.sort();
    return ids;
}

template <class Members> QStringList idsOf(const Members& members)
{
    QStringList out;
    for (const MemberData& m : members)
        out << m.memberId;
    return sorted(out);
}

void runQueries(const Field& field)
{
    ASSERT_NE(field.edit, nullptr) << field.name.toStdString();
    ASSERT_TRUE(field.edit->isVisible()) << field.name.toStdString();
    for (const Query& q : kQueries) {
        if (q.firstThenLast && field.lastThenFirst)
            continue;
        const QString text = QString::fromUtf8(q.text);
        field.edit->clear();
        field.edit->setFocus();
        if (q.input == Input::typed)
            type(field.edit, text);
        else
            paste(field.edit, text);
        EXPECT_EQ(field.found(), q.found)
            << field.name.toStdString() << ": " << (q.input == Input::typed ? "typed " : "pasted ")
            << shown(text).toStdString();
    }
    field.edit->clear();
}

class MemberSearchFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        importMembers(h);
        // Stored as written: the search folds only what it compares.
        const auto stored = await(h.database()->run([](Connection& c) {
            return c.select<MembersTable>({ .orderBy = QStringLiteral("\"member_id\"") });
        }));
        ASSERT_EQ(stored.size(), qsizetype(std::size(kStored)));
        for (qsizetype i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].firstName, QString::fromUtf8(kStored[i].first));
            EXPECT_EQ(stored[i].lastName, QString::fromUtf8(kStored[i].last));
        }
    }

    ScreenHarness h { QStringLiteral("member_search_fields") };
};

} // namespace

TEST_F(MemberSearchFields, MemberList)
{
    auto* s = h.push(new MemberListScreen(h.container()));
    ASSERT_TRUE(test::processEventsUntil([&] { return s->stateName() == u"list"; }));
    runQueries({ QStringLiteral("Suche"), s->searchField(), [&] {
                    // The list shows the search's cell once it has a value for the text in the field.
                    test::processEventsUntil([&] {
                        return h.container().read(filteredMembersProvider(s->searchField()->text())).hasValue()
                            && s->stateName() != u"loading";
                    });
                    QApplication::processEvents();
                    return idsOf(s->shownMembers());
                } });
}

TEST_F(MemberSearchFields, AddSbvSheet)
{
    auto* s = h.push(new MemberListScreen(h.container(), false, true));
    ASSERT_TRUE(test::processEventsUntil([&] { return s->stateName() != u"loading"; }));
    s->showAddSbvSheet();
    auto* sheet = ScreenHarness::waitForDialog<AddSbvSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(test::processEventsUntil([&] { return sheet->shown().size() == qsizetype(std::size(kStored)); }));
    runQueries({ QStringLiteral("Mitglied suchen (SBV)"), sheet->searchField(), [&] { return idsOf(sheet->shown()); } });
    sheet->close();
}

TEST_F(MemberSearchFields, PhoneList)
{
    auto* s = h.push(new PhoneListScreen(h.container()));
    ASSERT_TRUE(test::processEventsUntil([&] { return s->stateName() == u"list"; }));
    QTest::mouseClick(s->filterButton(), Qt::LeftButton);
    ASSERT_TRUE(s->filterArea()->isVisible());
    runQueries({ QStringLiteral("Name suchen"), s->searchField(), [&] { return sorted(s->listedMemberIds()); } });
}

TEST_F(MemberSearchFields, BoardPicker)
{
    auto* board = h.push(new BoardScreen(h.container()));
    QTest::mouseClick(board->addButton(), Qt::LeftButton);
    auto* add = qobject_cast<AddBoardMemberScreen*>(h.navigator()->top());
    ASSERT_NE(add, nullptr);
    MemberPicker* picker = add->picker();
    // The picker searches the members of the mode once they have been read.
    ASSERT_TRUE(test::processEventsUntil([&] { return h.container().read(allMembersProvider).hasValue(); }));
    QApplication::processEvents();
    runQueries({ QStringLiteral("Mitglied suchen (Vorstand)"), picker->searchField(), [picker] {
                    QStringList ids;
                    QListWidget* results = picker->results();
                    for (int i = 0; i < results->count(); ++i)
                        ids << results->item(i)->text().section(QStringLiteral("ID: "), 1);
                    return sorted(ids);
                } });
}

TEST_F(MemberSearchFields, GroupScreenSearches)
{
    auto* s = h.push(new GroupEmailScreen(h.container()));
    ASSERT_TRUE(test::processEventsUntil([&] { return s->stateName() == u"list"; }));
    runQueries({ QStringLiteral("Mitglied suchen (Gruppe)"), s->memberSearchField(),
        [s] { return idsOf(s->filteredMembers()); } });
    s->toggle(); // the list with its own search
    runQueries({ QStringLiteral("In Liste suchen..."), s->listSearchField(), [s] { return idsOf(s->shownMembers()); } });
}

TEST_F(MemberSearchFields, DelegationImport)
{
    // A delegate's call list of these members, as the export writes it from the store.
    const QList<MemberData> members = await(loadActiveMembers(*h.database(), QStringLiteral("og")));
    DelegateData delegate;
    delegate.name = QStringLiteral("Vada");
    delegate.color = 4280191205LL;
    const QByteArray list = await(DelegationExportService().exportAsJson(
        {}, delegate, QStringLiteral("OG Test"), { DelegationExportField::name }, members));
    auto* s = h.push(new DelegationImportScreen(h.container()));
    await(s->restored());
    await(s->openFile(QStringLiteral("liste.json"), list));
    ASSERT_TRUE(s->isListOpen());
    runQueries({ QStringLiteral("Name oder OG suchen"), s->searchField(),
        [s] {
            QStringList ids;
            for (int row = 0; row < s->model()->rowCount(); ++row)
                ids << s->model()->entry(s->model()->entryIndex(row)).memberId.value_or(QString());
            return sorted(ids);
        },
        true });
}
