/*
 * Checks how the settings screen loads, edits and saves its row: the save button's gate, the
 * columns a save writes, name splitting, the two modes, the default signature, templates and the
 * list boxes. Tests seed the row, open the screen and wait until it is loaded, then work with
 * keys, clicks or setters. A save is confirmed by its message or by polling, and the row is read
 * back from the database. Some paths go further, into the signature capture, the card
 * configuration or a mail sent from the member card.
 */
#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/text_form_field.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/database_provider.h"
#include "fake_platform.h"
#include "core/widgets/signature_pad.h"
#include "presentation/ehrenamt/widgets/signature_capture_screen.h"
#include "presentation/ehrenamt/widgets/signature_preview.h"
#include <QTabWidget>
#include "presentation/member/member_card_config_screen.h"
#include "presentation/member/member_card_screen.h"
#include "presentation/settings/settings_screen.h"
#include "presentation/settings/widgets/settings_section.h"
#include "presentation/settings/widgets/template_editor.h"
#include "presentation/settings/widgets/templates_section.h"
#include "accessibility_probe.h"
#include "screen_harness.h"

#include <QAccessibleActionInterface>
#include <QRadioButton>

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

using namespace velun;
using test::ScreenHarness;

namespace {

// Fetches the stored row at each call, which is why it can be polled inside processEventsUntil.
SettingsData row(ScreenHarness& h)
{
    return test::await(h.database()->getSettings());
}

// Returns after both awaited calls are done; call it before openLoaded() so that the form starts
// from these values.
void write(ScreenHarness& h, const SettingsCompanion& values)
{
    test::await(h.database()->getSettings());
    test::await(h.database()->updateSettings(values));
}

// Waits for the load because the save button stays disabled until then. A timeout is noted as a
// failure but does not end the test, as a function with a return value cannot use ASSERT.
SettingsScreen* openLoaded(ScreenHarness& h)
{
    auto* screen = h.push(new SettingsScreen(h.container()));
    EXPECT_TRUE(test::processEventsUntil([&] { return screen->isLoaded(); }));
    return screen;
}

// Replaces the content through key events, as a user would; unlike setText(), this also raises
// QLineEdit's textEdited signal. Typing over the selection removes the old text, but an empty
// string sends no key, so that case needs a Backspace.
void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

} // namespace

TEST(SettingsScreen, SaveWaitsForTheLoadedRowAndStaysOffWhenReadingFails)
{
    test::FakePlatform platform;
    {
        // Each half has its own block, so the first harness is torn down before the second one is
        // built.
        ScreenHarness h("settings-save-gate");
        auto* screen = new SettingsScreen(h.container());
        // Checked before the push, while the row cannot be loaded yet.
        EXPECT_FALSE(screen->saveButton()->isEnabled());
        EXPECT_EQ(screen->saveButton()->toolTip(), "Speichern");
        h.push(screen);
        ASSERT_TRUE(test::processEventsUntil([&] { return screen->isLoaded(); }));
        EXPECT_TRUE(screen->saveButton()->isEnabled());
    }
    {
        ScreenHarness h("settings-save-broken");
        // A file where the store's folder should be: the store cannot open.
        const QString blocker = test::freshDir("settings-save-broken-db") + "/blocker";
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        const QString path = blocker + "/x.sqlite";
        // Replaces the provider before the screen is built, so the screen gets the store that
        // cannot open. The lambda given to onDispose holds a shared pointer, which keeps the store
        // alive until it is closed.
        h.container().overrideWith(databaseProvider, [path](Ref& ref) {
            auto db = std::make_shared<AppDatabase>(path);
            ref.onDispose([db] { db->close(); });
            return db;
        });
        auto* screen = h.push(new SettingsScreen(h.container()));
        ASSERT_TRUE(test::processEventsUntil([&] {
            const QStringList m = h.messages();
            return !m.isEmpty() && m.last().startsWith("Fehler: ");
        }));
        // A failed read leaves the save button off, so a form that never got its values cannot
        // overwrite the row.
        EXPECT_FALSE(screen->isLoaded());
        EXPECT_FALSE(screen->saveButton()->isEnabled());
    }
}

TEST(SettingsScreen, ModeChoiceIsWrittenHoweverTheRadioIsTicked)
{
    ScreenHarness h("settings-mode-toggle");
    auto* screen = openLoaded(h);
    ASSERT_TRUE(screen->modeRadio("both")->isChecked());
    EXPECT_EQ(test::accessibleNameOf(screen->modeRadio("og_only")), u"Nur Ortsgruppe");

    // Ticks the radio through the accessibility interface, with no mouse or key event. The choice
    // has to be stored here too, so the write must not hang on a tap alone.
    ASSERT_TRUE(test::doAccessibleAction(screen->modeRadio("og_only"), QAccessibleActionInterface::toggleAction()));
    ASSERT_TRUE(test::processEventsUntil([&] { return row(h).enabledModes == u"og_only"; }));
    EXPECT_TRUE(h.waitForMessage(QStringLiteral("Modi-Auswahl auf \"Nur Ortsgruppe\" geändert")));

    // Space on a focused radio ticks it, as a tap does.
    QRadioButton* both = screen->modeRadio("both");
    both->setFocus(Qt::TabFocusReason);
    QTest::keyClick(both, Qt::Key_Space);
    ASSERT_TRUE(test::processEventsUntil([&] { return row(h).enabledModes == u"both"; }));
    EXPECT_TRUE(screen->modeRadio("both")->isChecked());
}

// Compares the whole row: the expected one is the row before the save with just the form's columns
// changed. Seeded values such as the reminder switch, the import mode and the card fields are
// there to show that a save leaves them alone.
TEST(SettingsScreen, SaveWritesExactlyTheFormColumns)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-save");
    SettingsCompanion seed;
    seed.ogName = "OG Alt";
    seed.ogPersonName = "Anna Maria Beispiel";
    seed.emailSubjects = R"({"birthday":"Alt","welcome":"Hallo"})";
    seed.salutations = R"({"male":"Lieber Kollege"})";
    seed.jubileeCustomYear = 15;
    seed.defaultMessenger = "whatsapp"; // the fake platform offers SMS only
    seed.importMode = "xlsx";
    seed.birthdayNotificationsEnabled = true;
    seed.birthdayNotificationTimeWb = "19:30";
    seed.youthMaxAgeOg = 28;
    seed.lfWahlbetrieb = "R.9.3";
    seed.memberCardFieldsOg = "[\"city\"]";
    write(h, seed);
    const SettingsData before = row(h);

    auto* screen = openLoaded(h);
    EXPECT_EQ(screen->textField("firstName")->text(), "Anna Maria");
    EXPECT_EQ(screen->textField("lastName")->text(), "Beispiel");
    // The box falls back to SMS, as WhatsApp cannot be launched here, while the subtitle still
    // names the stored choice.
    EXPECT_EQ(screen->messengerBox()->currentText(), "SMS");
    EXPECT_EQ(screen->section("Kommunikation")->subtitleLabel()->text(),
              "Messenger: WhatsApp · Email: System-Standard");

    type(screen->textField("ogName")->lineEdit(), "OG Nord");
    // The blanks around the name are cut on saving. With the last name emptied, the full name
    // becomes "Anna" without a trailing space.
    type(screen->textField("firstName")->lineEdit(), "  Anna ");
    type(screen->textField("lastName")->lineEdit(), "");
    type(screen->textField("mobile")->lineEdit(), "0171 2345");
    EXPECT_EQ(screen->section("Persönliche Daten")->subtitleLabel()->text(), "OG Nord");
    // Out of range or not a number: the held year stays.
    for (const char* text : {"0", "100", "1x"})
        screen->jubileeCustomYearEdit()->setText(text);
    // Zero is valid here although the custom year refuses it, and it is stored as 0, not as NULL.
    screen->jubileeShowAllFromYearEdit()->setText("0");
    EXPECT_EQ(screen->form().jubileeCustomYear, 15);
    EXPECT_EQ(screen->form().jubileeShowAllFromYear, 0);
    screen->separatorBox()->setFocus();
    QTest::keyClick(screen->separatorBox(), Qt::Key_End); // the last choice, "Semikolon"

    TemplatesSection* t = screen->templatesSection();
    // The editors below get real key events, so their section and blocks are unfolded first. The
    // salutations block has an accessor of its own and is not reached by column name.
    t->section()->setExpanded(true);
    for (const char* column : {"birthday_email_template", "salutations"})
        (QString(column) == "salutations" ? t->salutationsBlock() : t->block(column))->setExpanded(true);
    TemplateEditor* birthday = t->templateEditor("birthday_email_template");
    ASSERT_NE(birthday, nullptr);
    QTest::keyClicks(birthday->textEdit(), "Alles Gute, ");
    // Goes in at the caret, which stands behind the typed text, so the template becomes "Alles
    // Gute, {{firstName}}".
    birthday->insertVariable("{{firstName}}");
    // Subjects keep their outer blanks, unlike the names above. One of blanks only counts as
    // empty, and its key leaves the JSON: "birthday" disappears, "welcome" stays and "group" is
    // added.
    type(t->subjectEditor("group")->lineEdit(), "  Treffen {{ogName}} ");
    type(t->subjectEditor("birthday")->lineEdit(), " ");
    EXPECT_EQ(t->subjectEditor("birthday")->text(), "") << "a subject that had text is emptied";
    type(t->salutationEditor("female")->lineEdit(), "Liebe Kollegin");
    screen->jubileeMessageEditor()->insertVariable("{{jubileeYears}}");

    screen->saveButton()->click();
    ASSERT_TRUE(h.waitForMessage("Einstellungen gespeichert"));

    SettingsData expected = before;
    expected.ogName = "OG Nord";
    expected.ogPersonName = "Anna";
    expected.ogPersonFirstName = "Anna";
    expected.ogPersonLastName = "";
    expected.ogPosition = "";
    expected.ogMobile = "0171 2345";
    expected.replyEmail = "";
    expected.ogWebsite = "";
    // Goes through the template columns by pointer to member. They were not seeded, and the save
    // turns them into empty strings and not NULL. A new text column of the form has to be added
    // here.
    for (auto field : {&SettingsData::whatsappBirthdayTemplate, &SettingsData::whatsappBirthdayTemplateWb,
                        &SettingsData::outdatedDataEmailTemplate, &SettingsData::dataVerificationTemplate,
                        &SettingsData::familienrechtsschutzTemplate, &SettingsData::jugendEmailTemplate,
                        &SettingsData::seniorenEmailTemplate, &SettingsData::beamteEmailTemplate,
                        &SettingsData::frauenvertretungEmailTemplate, &SettingsData::welcomeMessageTemplate,
                        &SettingsData::emailSignature})
        expected.*field = "";
    expected.birthdayEmailTemplate = "Alles Gute, {{firstName}}";
    expected.jubileeMessageTemplate = "{{jubileeYears}}";
    expected.emailSubjects = R"({"welcome":"Hallo","group":"  Treffen {{ogName}} "})";
    expected.salutations = R"({"male":"Lieber Kollege","female":"Liebe Kollegin"})";
    expected.jubileeCustomYear = 15;
    expected.jubileeShowAllFromYear = 0;
    expected.emailSeparator = "semicolon";
    SettingsData after = row(h);
    // The save may change the time stamp, so it is evened out before the full comparison.
    after.updatedAt = expected.updatedAt;
    EXPECT_EQ(after, expected);
    EXPECT_EQ(after.defaultMessenger, "whatsapp") << "the shown fallback is not written";

    // Cleared jubilee fields write NULL.
    screen->jubileeCustomYearEdit()->clear();
    screen->jubileeShowAllFromYearEdit()->clear();
    screen->saveButton()->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return !row(h).jubileeCustomYear.has_value(); }));
    EXPECT_FALSE(row(h).jubileeShowAllFromYear.has_value());
}

// An empty group name blocks the whole save: an error at the field, no message and no write. Two
// blanks pass and are stored untrimmed. Subjects and salutations without entries are saved as
// "{}".
TEST(SettingsScreen, GroupNameMustNotBeEmptyButBlanksPass)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-group-name");
    auto* screen = openLoaded(h);
    screen->saveButton()->click();
    ScreenHarness::settle(200);
    EXPECT_EQ(screen->textField("ogName")->errorText(), "Bitte Ortsgruppen-Namen eingeben");
    EXPECT_FALSE(row(h).ogName.has_value()) << "nothing written";
    EXPECT_TRUE(h.messages().isEmpty());

    type(screen->textField("ogName")->lineEdit(), "  ");
    screen->saveButton()->click();
    ASSERT_TRUE(h.waitForMessage("Einstellungen gespeichert"));
    const SettingsData saved = row(h);
    EXPECT_EQ(saved.ogName, "  ");
    EXPECT_EQ(saved.ogPersonName, "");
    EXPECT_EQ(saved.emailSubjects, "{}");
    EXPECT_EQ(saved.salutations, "{}");
}

// The last word becomes the last name and the rest the first name, with the blanks between them
// dropped: "Anna Maria  Beispiel" gives "Anna Maria" and "Beispiel". A single word is a first
// name, and blanks alone leave both fields empty.
TEST(SettingsScreen, StoredPersonNameSplitsIntoFirstAndLastName)
{
    test::FakePlatform platform;
    const struct {
        const char* stored;
        const char* first;
        const char* last;
    } cases[] = {{"Anna Maria  Beispiel", "Anna Maria", "Beispiel"}, {"Anna", "Anna", ""}, {"   ", "", ""}};
    for (const auto& c : cases) {
        ScreenHarness h(QStringLiteral("settings-person-%1").arg(QString::fromUtf8(c.first)));
        SettingsCompanion seed;
        seed.ogPersonName = c.stored;
        write(h, seed);
        auto* screen = openLoaded(h);
        EXPECT_EQ(screen->textField("firstName")->text(), c.first) << c.stored;
        EXPECT_EQ(screen->textField("lastName")->text(), c.last) << c.stored;
    }
}

// The reset writes at once and must not take other edits with it. The typed "Ungespeichert" stays
// out of the row, which keeps "OG Süd", while both years become NULL.
TEST(SettingsScreen, JubileeResetWritesOnlyTheTwoYears)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-jubilee-reset");
    SettingsCompanion seed;
    seed.jubileeCustomYear = 10;
    seed.jubileeShowAllFromYear = 60;
    seed.ogName = "OG Süd";
    write(h, seed);
    auto* screen = openLoaded(h);
    EXPECT_EQ(screen->section("Jubilare Einstellungen")->subtitleLabel()->text(), "Zusätzliche Einstellungen aktiv");
    // isHidden() looks at the button's own flag, so the check also works while the section around
    // it is folded.
    ASSERT_FALSE(screen->jubileeResetButton()->isHidden());
    type(screen->textField("ogName")->lineEdit(), "Ungespeichert");
    screen->jubileeResetButton()->click();
    ASSERT_TRUE(h.waitForMessage("Jubilare-Einstellungen auf Standard zurückgesetzt"));
    const SettingsData saved = row(h);
    EXPECT_FALSE(saved.jubileeCustomYear.has_value());
    EXPECT_FALSE(saved.jubileeShowAllFromYear.has_value());
    EXPECT_EQ(saved.ogName, "OG Süd");
    EXPECT_EQ(screen->jubileeCustomYearEdit()->text(), "");
    EXPECT_TRUE(screen->jubileeResetButton()->isHidden());
    EXPECT_EQ(screen->section("Jubilare Einstellungen")->subtitleLabel()->text(),
              "Standard: 25, 40, 50, ab 60 alle 5 Jahre");
}

TEST(SettingsScreen, WbModeUsesItsTitleColourAndWhatsAppTemplate)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-wb");
    SettingsCompanion seed;
    seed.ogName = "OG";
    seed.whatsappBirthdayTemplate = "OG-Gruß";
    seed.whatsappBirthdayTemplateWb = "WB-Gruß";
    write(h, seed);
    // The stored view is loaded first and "lf" set after it, both awaited, so the screen opens in
    // WB mode.
    auto& notifier = h.container().notifier(activeViewProvider);
    test::await(notifier.loaded());
    test::await(notifier.setActiveView("lf"));
    auto* screen = openLoaded(h);
    EXPECT_EQ(screen->appBar()->title(), "WB Einstellungen");
    TemplatesSection* t = screen->templatesSection();
    EXPECT_EQ(t->block("whatsapp_birthday_template_wb")->titleLabel()->text(), "WhatsApp Geburtstagsgruß (WB)");
    // Each mode shows its own WhatsApp template; asking for the other mode's block gives null.
    EXPECT_EQ(t->block("whatsapp_birthday_template"), nullptr);
    EXPECT_EQ(t->templateEditor("whatsapp_birthday_template_wb")->text(), "WB-Gruß");
    // This edit is left unsaved while the mode changes. The later save in OG mode still has to
    // store it, so the form keeps the texts of both modes.
    t->templateEditor("whatsapp_birthday_template_wb")->insertVariable("{{ogNameMember}}");

    test::await(notifier.setActiveView("og"));
    QApplication::processEvents();
    // Asked for again after the change of mode, so the checks do not depend on the section from
    // before it.
    t = screen->templatesSection();
    EXPECT_EQ(screen->appBar()->title(), "Einstellungen");
    EXPECT_EQ(t->templateEditor("whatsapp_birthday_template")->text(), "OG-Gruß");
    screen->saveButton()->click();
    ASSERT_TRUE(h.waitForMessage("Einstellungen gespeichert"));
    EXPECT_EQ(row(h).whatsappBirthdayTemplate, "OG-Gruß");
    EXPECT_EQ(row(h).whatsappBirthdayTemplateWb, "WB-Gruß{{ogNameMember}}");
}

TEST(SettingsScreen, MemberCardEntryOpensTheCardConfiguration)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-member-card");
    auto* screen = openLoaded(h);
    // The entry is looked up by its title, but its text also holds the description, hence the
    // check with endsWith().
    auto* entry = qobject_cast<QPushButton*>(screen->entry("Mitgliederkarte anpassen"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->text().endsWith("Felder ein-/ausblenden und eigene Felder definieren"));
    QTest::mouseClick(entry, Qt::LeftButton);
    EXPECT_NE(qobject_cast<MemberCardConfigScreen*>(h.navigator()->top()), nullptr);
}

TEST(SettingsScreen, DefaultSignatureIsDrawnChangedAndRemoved)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-signature");
    auto* screen = openLoaded(h);
    ASSERT_NE(screen->signatureEditButton(), nullptr);
    EXPECT_EQ(screen->signatureEditButton()->text(), "Hinzufügen");

    // Leaving the capture without a signature changes nothing.
    screen->signatureEditButton()->click(); // the section may be folded
    auto* capture = qobject_cast<SignatureCaptureScreen*>(h.navigator()->top());
    ASSERT_NE(capture, nullptr);
    // Leaves the capture as a back step does. The settling gives a wrong write time to arrive
    // before the row is checked.
    h.navigator()->pop();
    ScreenHarness::settle();
    EXPECT_FALSE(test::await(h.database()->getSettings()).signatureImage.has_value());

    screen->signatureEditButton()->click(); // the section may be folded
    capture = qobject_cast<SignatureCaptureScreen*>(h.navigator()->top());
    ASSERT_NE(capture, nullptr);
    // One stroke of two points is enough for the pad to hold a signature that can be accepted.
    capture->pad()->addStroke(QPolygonF { QPointF(0, 0), QPointF(40, 10) });
    QTest::mouseClick(capture->acceptButton(), Qt::LeftButton);
    EXPECT_TRUE(test::processEventsUntil([&] { return test::await(h.database()->getSettings()).signatureImage.has_value(); }));
    EXPECT_EQ(screen->signatureEditButton()->text(), "Ändern");

    // Removing is stored at once, without the save button, and the edit button goes back to its
    // first label.
    screen->signatureRemoveButton()->click();
    EXPECT_TRUE(test::processEventsUntil([&] { return !test::await(h.database()->getSettings()).signatureImage.has_value(); }));
    EXPECT_EQ(screen->signatureEditButton()->text(), "Hinzufügen");
}

// The default signature is shown as on the month screen: fitted to the page, never enlarged.
TEST(SettingsScreen, DefaultSignatureFitsThePage)
{
    ScreenHarness h("settings-thin-signature", {900, 600});
    SettingsCompanion values;
    // At 1200 by 1 pixels the picture is wider than the window of 900, so it has to be scaled
    // down. The matching height would be under 0.75 pixels, yet the picture must stay one pixel
    // high and not vanish.
    values.signatureImage = test::pngBase64({1200, 1});
    write(h, values);
    auto* screen = openLoaded(h);
    // The preview needs its section unfolded to be laid out and get a width to fit into.
    screen->section(QStringLiteral("Persönliche Daten"))->setExpanded(true);
    auto* preview = screen->findChild<SignaturePreview*>(QStringLiteral("signaturePreview"));
    ASSERT_NE(preview, nullptr);
    auto* scroll = screen->findChild<QScrollArea*>();
    scroll->ensureWidgetVisible(preview);
    ScreenHarness::settle();
    EXPECT_EQ(preview->stateName(), "image");
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_LT(preview->picture()->pixmap().width(), 900);
    EXPECT_EQ(preview->picture()->pixmap().height(), 1);

    // A small one keeps its size (it was drawn 60 pixels high once).
    preview->setSignature(test::pngBase64({40, 10}));
    ScreenHarness::settle();
    EXPECT_EQ(preview->picture()->pixmap().size(), QSize(40, 10));
}

TEST(SettingsScreen, DefaultSignatureRefusesAFileThatIsNoPicture)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-signature-file");
    auto* screen = openLoaded(h);
    const QString path = test::freshDir("settings-signature-file-in") + QStringLiteral("/unterschrift.jpg");
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Das ist keine Unterschrift.\n");
    text.close();
    // No bytes are given, so the file has to be read from its path. Its name ends in .jpg but it
    // holds plain text, so the refusal must come from the content and not from the name.
    platform.filePicker->pickAnswers = {PickedFile {QStringLiteral("unterschrift.jpg"), path, std::nullopt}};

    screen->signatureEditButton()->click(); // the section may be folded
    auto* capture = qobject_cast<SignatureCaptureScreen*>(h.navigator()->top());
    ASSERT_NE(capture, nullptr);
    // The button for picking a file is on the second tab.
    capture->tabs()->setCurrentIndex(1);
    QTest::mouseClick(capture->pickButton(), Qt::LeftButton);
    EXPECT_TRUE(h.waitForMessage(QStringLiteral(
        "Die gewählte Datei ist kein lesbares Bild. Bitte eine JPG- oder PNG-Datei der Unterschrift wählen.")));
    // A refused file keeps the capture open, so another can be chosen. Leaving it then stores
    // nothing.
    EXPECT_EQ(h.navigator()->top(), capture);
    h.navigator()->pop();
    ScreenHarness::settle();
    EXPECT_FALSE(test::await(h.database()->getSettings()).signatureImage.has_value());
    EXPECT_EQ(screen->signatureEditButton()->text(), "Hinzufügen");
}

TEST(SettingsScreen, EditedTemplateWithAPlaceholderReachesTheMemberCardMail)
{
    test::FakePlatform platform;
    ScreenHarness h("settings-template-to-card");
    SettingsCompanion group;
    group.ogName = QStringLiteral("OG Nord"); // saving needs a group name
    write(h, group);
    auto* screen = openLoaded(h);
    TemplateEditor* editor = screen->templatesSection()->templateEditor("data_verification_template");
    ASSERT_NE(editor, nullptr);
    // Without a caret the menu's insertions go at the end of the stored template.
    editor->insertVariable(" Bitte pruefen, ");
    editor->insertVariable("{{firstName}}");
    screen->saveButton()->click();
    EXPECT_TRUE(test::processEventsUntil([&] {
        // Checks just the end, as the stored template may have text in front of the two
        // insertions. A missing value counts as empty and keeps the poll going.
        return test::await(h.database()->getSettings()).dataVerificationTemplate.value_or(QString()).endsWith(
            QStringLiteral(" Bitte pruefen, {{firstName}}"));
    }));

    // The member is handed to the card directly and is not in the database. Its first name is what
    // the placeholder must turn into.
    MemberData member;
    member.memberId = "7";
    member.firstName = "Erna";
    member.lastName = "Berg";
    member.emailPrivate = "erna@example.org";
    auto* card = h.push(new MemberCardScreen(h.container(), member));
    // The button does not exist until the card has built its content, so it is polled before the
    // click.
    ASSERT_TRUE(test::processEventsUntil([&] { return card->verificationButton() != nullptr; }));
    card->verificationButton()->click();
    auto* dialog = ScreenHarness::waitForDialog<QDialog>();
    ASSERT_NE(dialog, nullptr);
    QPushButton* byMail = nullptr;
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text() == "Per E-Mail")
            byMail = b;
    ASSERT_NE(byMail, nullptr);
    byMail->click();
    ASSERT_TRUE(test::processEventsUntil([&] { return !platform.urlLauncher->launched.isEmpty(); }));
    // The mail text is percent-encoded within the link. It is decoded before the search, so that
    // "Bitte pruefen, Erna" can be found with its blanks and comma.
    const QString link = QUrl::fromPercentEncoding(platform.urlLauncher->launched.last().toString(QUrl::FullyEncoded).toUtf8());
    EXPECT_TRUE(link.contains("Bitte pruefen, Erna")) << link.toStdString();
}

// The wheel over the "Kommunikation" lists is left to the page, which scrolls; no list changes,
// not even one that has the keyboard, and saving then stores what was chosen before.
TEST(SettingsScreen, WheelOverTheListsScrollsThePage)
{
    // Applies the theme for this test alone. The destructor also runs when an ASSERT returns
    // early, so the style sheet does not leak into later tests; being declared first, it outlives
    // the screen.
    struct Themed {
        Themed() { AppTheme::apply(AppTheme::lightTheme()); }
        ~Themed() { qApp->setStyleSheet({}); }
    } theme;
    test::FakePlatform platform;
    // Makes more messengers and mail programs available, as a list with a single entry could not
    // show a change.
    platform.urlLauncher->launchable += {"whatsapp", "tg", "sgnl", "googlegmail", "ms-outlook"};
    ScreenHarness h("settings_wheel", {900, 600});
    SettingsCompanion seed;
    seed.ogName = "OG Nord"; // a group name, so that the form can be saved
    write(h, seed);
    auto* screen = openLoaded(h);
    auto* scroll = screen->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QTest::mouseClick(screen->section(QStringLiteral("Kommunikation"))->header(), Qt::LeftButton);
    const QString separator = row(h).emailSeparator;
    for (QComboBox* box : {screen->messengerBox(), screen->emailAppBox(), screen->separatorBox()}) {
        ASSERT_NE(box, nullptr);
        scroll->ensureWidgetVisible(box);
        QApplication::processEvents();
        ASSERT_TRUE(box->isVisible()) << box->accessibleName().toStdString();
        const int index = box->currentIndex();
        // The second round gives the list the keyboard focus, the state in which a combo box would
        // be most likely to react.
        for (const bool keyboard : {false, true}) {
            if (keyboard)
                box->setFocus(Qt::TabFocusReason);
            // Two notches down and one up do not cancel out: from index 0 in a list of three, a
            // list that followed the wheel would go to 1, 2 and back to 1. One notch is 120.
            for (const int delta : {-120, -120, 120}) {
                const QPointF at = QRectF(box->rect()).center();
                QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(box, &wheel);
                EXPECT_FALSE(wheel.isAccepted()) << box->accessibleName().toStdString() << ": left to the page";
            }
            EXPECT_EQ(box->currentIndex(), index) << box->accessibleName().toStdString()
                                                  << (keyboard ? " with the keyboard" : "");
        }
    }
    // Saves after all the wheel events, so a choice changed unnoticed would end up in the row and
    // differ from the separator read before.
    screen->saveButton()->click();
    ASSERT_TRUE(h.waitForMessage("Einstellungen gespeichert"));
    EXPECT_EQ(row(h).emailSeparator, separator);
}
