#include "accessibility_probe.h"
#include "core/theme/app_theme.h"
#include "core/theme/widget_guard.h"
#include "domain/services/column_mapping_service.h"
#include "presentation/import/column_resolution_dialog.h"
#include "presentation/import/widgets/field_row.h"
#include "screen_harness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace velun;
using test::ScreenHarness;

namespace {

// A check of the small mapping against `headers`, as ColumnMappingService makes it.
ColumnMatchResult check(const QStringList& headers)
{
    const ColumnMapping mapping{{"memberId", "iD"}, {"lastName", "Nachname"}, {"firstName", "Vorname"},
                                {"city", "Ort"},    {"street", "Straße"},    {"emailPrivate", "EMail_privat"}};
    return ColumnMappingService::checkMapping(mapping, headers);
}

struct Opened {
    QWidget screen;
    QFuture<std::optional<ColumnMapping>> answer;
    ColumnResolutionDialog* dialog = nullptr;
    explicit Opened(const ColumnMatchResult& result)
    {
        screen.resize(900, 700);
        screen.show();
        answer = ColumnResolutionDialog::resolve(&screen, result, ColumnMappingService::stammdatenFieldLabels());
        dialog = ScreenHarness::waitForDialog<ColumnResolutionDialog>();
    }
};

QStringList rowKeys(const ColumnResolutionDialog* d)
{
    QStringList out;
    for (const FieldRow* r : d->rows())
        out.append(r->fieldKey());
    return out;
}

} // namespace

TEST(ColumnResolutionDialog, OnlyOptionalColumnsMissingImportsAtOnceWithThemIgnored)
{
    Opened o(check({"iD", "Nachname", "Vorname", "Wohnort", "", "Straße"}));
    ASSERT_NE(o.dialog, nullptr);
    EXPECT_EQ(o.dialog->windowTitle(), "Spalten zuordnen");
    EXPECT_EQ(rowKeys(o.dialog), (QStringList{"city", "emailPrivate"}));
    EXPECT_TRUE(o.dialog->importButton()->isEnabled());
    FieldRow* city = o.dialog->row("city");
    EXPECT_EQ(city->labelText()->text(), "Ort");
    EXPECT_EQ(city->expectedText()->text(), "Erwartet: \"Ort\"");
    EXPECT_EQ(city->comboBox()->currentText(), "Ignorieren");
    // Empty header cells and the columns that matched are not offered.
    EXPECT_EQ(city->offeredHeaders(), (QStringList{"Wohnort"}));

    QTest::mouseClick(o.dialog->importButton(), Qt::LeftButton);
    const auto mapping = test::await(o.answer);
    ASSERT_TRUE(mapping.has_value());
    EXPECT_EQ(*mapping, (ColumnMapping{{"memberId", "iD"}, {"lastName", "Nachname"}, {"firstName", "Vorname"},
                                       {"street", "Straße"}}));
}

TEST(ColumnResolutionDialog, RequiredFieldMustBeAssignedAndMayShareAColumn)
{
    Opened o(check({"ID", "Nachname", "Vorname", "Stadt", "Mail"}));
    // Required first, then the others, each in mapping order.
    EXPECT_EQ(rowKeys(o.dialog), (QStringList{"memberId", "city", "street", "emailPrivate"}));
    FieldRow* id = o.dialog->row("memberId");
    EXPECT_EQ(id->labelText()->text(), "Mitglieds-ID *");
    EXPECT_TRUE(id->labelText()->font().bold());
    EXPECT_FALSE(o.dialog->row("city")->labelText()->font().bold());
    EXPECT_EQ(id->comboBox()->currentIndex(), -1);
    EXPECT_EQ(id->comboBox()->placeholderText(), "Spalte zuordnen (Pflicht)");
    EXPECT_TRUE(id->comboBox()->styleSheet().contains("#ffebee"));
    EXPECT_FALSE(o.dialog->importButton()->isEnabled());
    // A required field is offered every column, also those other fields use.
    EXPECT_EQ(id->offeredHeaders(), (QStringList{"ID", "Nachname", "Vorname", "Stadt", "Mail"}));

    // An optional choice leaves the other optional rows' offers, not the required row's.
    o.dialog->row("city")->choose("Stadt");
    EXPECT_EQ(o.dialog->row("city")->offeredHeaders(), (QStringList{"ID", "Stadt", "Mail"}));
    EXPECT_EQ(o.dialog->row("street")->offeredHeaders(), (QStringList{"ID", "Mail"}));
    EXPECT_EQ(o.dialog->row("emailPrivate")->offeredHeaders(), (QStringList{"ID", "Mail"}));
    EXPECT_TRUE(o.dialog->row("memberId")->offeredHeaders().contains("Stadt"));
    o.dialog->row("emailPrivate")->choose("Mail");
    o.dialog->row("street")->choose("ID");
    EXPECT_FALSE(o.dialog->importButton()->isEnabled());

    o.dialog->row("memberId")->choose("Nachname");
    EXPECT_TRUE(o.dialog->importButton()->isEnabled());
    EXPECT_TRUE(id->comboBox()->styleSheet().contains("#f5f5f5"));
    // "Ignorieren" takes a choice back.
    o.dialog->row("emailPrivate")->choose("Ignorieren");
    EXPECT_TRUE(o.dialog->row("street")->offeredHeaders().contains("Mail"));

    QTest::mouseClick(o.dialog->importButton(), Qt::LeftButton);
    const auto mapping = test::await(o.answer);
    ASSERT_TRUE(mapping.has_value());
    EXPECT_EQ(*mapping, (ColumnMapping{{"lastName", "Nachname"}, {"firstName", "Vorname"}, {"memberId", "Nachname"},
                                       {"city", "Stadt"}, {"street", "ID"}}));
}

TEST(ColumnResolutionDialog, CancelGivesNothing)
{
    Opened o(check({"Nachname"}));
    QTest::mouseClick(o.dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(test::await(o.answer).has_value());
}

// As a screen reader user meets the dialog: a box tells its expected header and, while a required
// one is empty, its note as its description; a choice made by keyboard refills the other boxes,
// and the focus stays on the box chosen in: no item of a closed list takes it or says it has it,
// before or after the lists were opened.
TEST(ColumnResolutionDialog, KeyboardChoiceLeavesTheFocusInTheBox)
{
    test::ScreenReader reader;
    Opened o(check({"Nr", "Nachname", "Vorname", "Stadt", "Mail"}));
    FieldRow* id = o.dialog->row("memberId");
    QComboBox* box = id->comboBox();
    EXPECT_EQ(test::accessible(box)->text(QAccessible::Description), "Spalte zuordnen (Pflicht), Erwartet: \"iD\"");
    EXPECT_EQ(test::accessible(o.dialog->row("city")->comboBox())->text(QAccessible::Description), "Erwartet: \"Ort\"");
    // A list opened and closed again, as by a look at the offers.
    QComboBox* city = o.dialog->row("city")->comboBox();
    city->showPopup();
    ASSERT_TRUE(test::processEventsUntil([&] { return city->view()->isVisible(); }));
    city->hidePopup();
    ASSERT_TRUE(test::processEventsUntil([&] { return !city->view()->isVisible(); }));

    o.dialog->activateWindow();
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::processEventsUntil([&] { return box->hasFocus(); }));
    const int mark = reader.mark();
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(id->current(), std::optional<QString>("Nr"));
    QApplication::processEvents();

    QStringList hiddenFocus;
    for (const test::Heard& h : reader.heardSince(mark)) {
        if (h.type == QAccessible::Focus && h.hiddenItem)
            hiddenFocus << h.name;
    }
    EXPECT_EQ(hiddenFocus, QStringList()) << "hidden items heard taking the focus";
    // What the tree says: no item of a closed list is focused; the choices stay selected.
    for (const FieldRow* row : o.dialog->rows()) {
        QAccessibleInterface* list = test::accessible(row->comboBox())->child(0);
        ASSERT_NE(list, nullptr);
        QStringList focused, selected;
        for (int i = 0; i < list->childCount(); ++i) {
            if (list->child(i)->state().focused)
                focused << list->child(i)->text(QAccessible::Name);
            if (list->child(i)->state().selected)
                selected << list->child(i)->text(QAccessible::Name);
        }
        EXPECT_EQ(focused, QStringList()) << row->fieldKey().toStdString();
        EXPECT_EQ(selected, QStringList { row->comboBox()->currentText() }) << row->fieldKey().toStdString();
    }
    EXPECT_TRUE(box->hasFocus());
}

// The pointer resting on the box that has the keyboard while the wheel turns: the choice stays,
// and the import gets the column the user chose, not the one two notches further.
TEST(ColumnResolutionDialog, WheelOverTheBoxWithTheKeyboardKeepsTheChoice)
{
    WidgetGuard::install(); // as the theme does
    Opened o(check({"Nr", "Name", "Nachname", "Vorname", "Stadt"}));
    FieldRow* id = o.dialog->row("memberId");
    QComboBox* box = id->comboBox();
    o.dialog->activateWindow();
    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::processEventsUntil([&] { return box->hasFocus(); }));
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(id->current(), std::optional<QString>("Nr"));
    for (const int delta : {-120, -120}) {
        const QPointF at = QRectF(box->rect()).center();
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
    }
    EXPECT_EQ(id->current(), std::optional<QString>("Nr"));

    QTest::mouseClick(o.dialog->importButton(), Qt::LeftButton);
    const auto mapping = test::await(o.answer);
    ASSERT_TRUE(mapping.has_value());
    EXPECT_EQ(mapping->value("memberId"), std::optional<QString>("Nr"));
}

namespace {

// How the opened list of `box` draws each entry: "red", "grey" (no darker pixel than the grey of
// a hint) or "text" (dark letters).
QStringList drawnEntries(QComboBox* box)
{
    QStringList out;
    QAbstractItemView* view = box->view();
    const QImage image = view->viewport()->grab().toImage();
    for (int i = 0; i < box->count(); ++i) {
        const QRect rect = view->visualRect(box->model()->index(i, 0)).intersected(image.rect());
        int red = 0, dark = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
                dark += c.red() < 80 && c.green() < 80 && c.blue() < 80;
            }
        }
        out << box->itemText(i) + u'=' + (red > 0 ? QStringLiteral("red") : dark > 0 ? QStringLiteral("text") : QStringLiteral("grey"));
    }
    return out;
}

// The entry `text` of the opened list of `box` as drawn, from its left edge, `width` wide.
QImage drawnEntry(QComboBox* box, const QString& text, int width)
{
    QAbstractItemView* view = box->view();
    const QImage image = view->viewport()->grab().toImage();
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == text) {
            const QRect rect = view->visualRect(box->model()->index(i, 0));
            return image.copy(QRect(rect.topLeft(), QSize(width, rect.height())));
        }
    }
    return {};
}

} // namespace

// The opened list draws each entry as itself: a column in the text colour, "Ignorieren" as the
// grey hint; the closed box's red (nothing chosen yet) or grey italics (ignored) stay its own.
TEST(ColumnResolutionDialog, OpenedListDrawsColumnsAsColumnsAndTheHintAsHint)
{
    AppTheme::apply(AppTheme::lightTheme());
    {
        Opened o(check({"Nachname", "Vorname", "Ort", "E-Mail privat", "Straße"}));
        ASSERT_NE(o.dialog, nullptr);
        const struct {
            const char* key;
            QStringList drawn;
        } cases[] = {
            { "memberId", { "Nachname=text", "Vorname=text", "Ort=text", "E-Mail privat=text", "Straße=text" } },
            { "emailPrivate", { "Ignorieren=grey", "E-Mail privat=text" } },
        };
        for (const auto& c : cases) {
            QComboBox* box = o.dialog->row(QString::fromLatin1(c.key))->comboBox();
            ASSERT_FALSE(o.dialog->row(QString::fromLatin1(c.key))->current().has_value()) << c.key;
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(test::processEventsUntil([&] { return box->view()->isVisible(); })) << c.key;
            EXPECT_EQ(drawnEntries(box), c.drawn) << c.key;
            QTest::keyClick(box->view(), Qt::Key_Escape);
            ASSERT_TRUE(test::processEventsUntil([&] { return !box->view()->isVisible(); })) << c.key;
        }
        o.dialog->reject();
    }
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QApplication::style()->standardPalette());
}

// A box standing on "Ignorieren" is grey and italic while closed, but its opened list draws a
// column upright, exactly as the list of a box standing on no column draws it.
TEST(ColumnResolutionDialog, OpenedListOfAnIgnoredBoxDrawsColumnsUpright)
{
    AppTheme::apply(AppTheme::lightTheme());
    {
        Opened o(check({"Nachname", "Vorname", "Ort", "E-Mail privat", "Straße"}));
        ASSERT_NE(o.dialog, nullptr);
        QImage drawn[2];
        const char* keys[] = { "memberId", "emailPrivate" };
        for (int k = 0; k < 2; ++k) {
            QComboBox* box = o.dialog->row(QString::fromLatin1(keys[k]))->comboBox();
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(test::processEventsUntil([&] { return box->view()->isVisible(); })) << keys[k];
            drawn[k] = drawnEntry(box, QStringLiteral("E-Mail privat"), 120);
            QTest::keyClick(box->view(), Qt::Key_Escape);
            ASSERT_TRUE(test::processEventsUntil([&] { return !box->view()->isVisible(); })) << keys[k];
        }
        EXPECT_EQ(o.dialog->row(QStringLiteral("emailPrivate"))->comboBox()->currentText(), QStringLiteral("Ignorieren"));
        ASSERT_FALSE(drawn[0].isNull());
        EXPECT_EQ(drawn[0].convertToFormat(QImage::Format_RGB32), drawn[1].convertToFormat(QImage::Format_RGB32))
            << "the column is drawn differently in the list of the box standing on Ignorieren";
        o.dialog->reject();
    }
    qApp->setStyleSheet(QString());
    QApplication::setPalette(QApplication::style()->standardPalette());
}
