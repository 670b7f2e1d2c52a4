/*
 * Shows real widgets under the light theme and checks how they treat the wheel, their own
 * backgrounds and markup in their text. Each test holds a Themed object, which applies the theme
 * before the widgets are built and resets sheet and palette after they are gone. The wheel test
 * sends synthetic events and reads the accepted flag, the button test measures contrast in a
 * grabbed image, and the label test reads the text formats once the window is exposed.
 */
#include "core/theme/app_theme.h"
#include "core/theme/widget_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace velun;

namespace {

// Declare it first in a test: locals are destroyed in reverse order, so the widgets go before the
// application's look is reset.
struct Themed {
    Themed() { AppTheme::apply(AppTheme::lightTheme()); }
    ~Themed()
    {
        qApp->setStyleSheet({});
        QApplication::setPalette(QPalette());
    }
};

// Whether the widget kept the wheel; one it leaves goes on to its parents, the page.
bool wheelDown(QWidget* over)
{
    const QPointF at = QRectF(over->rect()).center();
    // An angle delta of -120 is one notch downwards; the pixel delta stays empty, as with an
    // ordinary mouse wheel.
    QWheelEvent e(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(over, &e);
    return e.isAccepted();
}

} // namespace

// The wheel over a drop-down, number or date box is left to the page; a number box changes only
// once the user has chosen it, a closed drop-down never (its opened list is a list of its own).
TEST(WidgetGuard, WheelIsLeftToThePageUnlessANumberBoxHasTheFocus)
{
    Themed theme;
    // What the box does with a wheel turn once it has the focus; NotAsked leaves that half of the
    // test out.
    enum class WithFocus { Steps, Stays, NotAsked };
    struct Case {
        const char* kind;
        std::function<QWidget*(QWidget*)> make;
        // Casts to the type that make built, so the two functions of a row must name the same
        // class.
        std::function<QString(QWidget*)> value;
        WithFocus withFocus;
    };
    const Case cases[] = {
        {"combo box",
         [](QWidget* p) {
             auto* b = new QComboBox(p);
             // The first item becomes current, so a wheel step down would show as a change from
             // "eins" to "zwei".
             b->addItems({"eins", "zwei", "drei"});
             return b;
         },
         [](QWidget* w) { return static_cast<QComboBox*>(w)->currentText(); }, WithFocus::Stays},
        {"spin box",
         [](QWidget* p) {
             auto* b = new QSpinBox(p);
             // 5 lies inside the default range of 0 to 99, so a step is not swallowed at an end.
             b->setValue(5);
             return b;
         },
         [](QWidget* w) { return static_cast<QSpinBox*>(w)->text(); }, WithFocus::Steps},
        // A date box steps only a chosen section.
        {"date box", [](QWidget* p) { return new QDateEdit(QDate(2026, 1, 1), p); },
         [](QWidget* w) { return static_cast<QDateEdit*>(w)->text(); }, WithFocus::NotAsked},
    };
    for (const Case& c : cases) {
        for (const bool scrolling : {true, false}) {
            const std::string what = std::string(c.kind) + (scrolling ? " on a scrolling page" : " on a fixed page");
            auto* body = new QWidget;
            auto* column = new QVBoxLayout(body);
            column->addSpacing(150);
            QWidget* box = c.make(body);
            column->addWidget(box);
            // 1500 makes the body far taller than the 300 pixel page, so the scroll area has
            // something to scroll.
            column->addSpacing(scrolling ? 1500 : 20);
            auto* other = new QPushButton("anderes", body);
            column->addWidget(other);
            std::unique_ptr<QWidget> page(body);
            if (scrolling) {
                auto* area = new QScrollArea;
                // The body must leave the pointer before reset(), which would delete it;
                // setWidget() then makes the area its owner, so the page pointer still frees
                // everything.
                page.release();
                page.reset(area);
                area->setWidget(body);
            }
            page->resize(400, 300);
            page->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
            // The focus is parked on the button, so the first wheel turn meets a box the user has
            // not chosen.
            other->setFocus();
            // StrongFocus takes Tab and click but not the wheel, so scrolling over a box cannot
            // give it the focus.
            EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus) << what;

            const QString before = c.value(box);
            EXPECT_FALSE(wheelDown(box)) << what << ": the wheel is left to the page";
            EXPECT_EQ(c.value(box), before) << what;

            if (c.withFocus == WithFocus::NotAsked)
                continue;
            box->setFocus(Qt::TabFocusReason);
            const bool kept = wheelDown(box);
            if (c.withFocus == WithFocus::Steps) {
                EXPECT_TRUE(kept) << what;
                EXPECT_NE(c.value(box), before) << what << ": a chosen box takes the wheel";
            } else {
                EXPECT_FALSE(kept) << what << ": the wheel is left to the page";
                EXPECT_EQ(c.value(box), before) << what << ": a closed drop-down never steps";
            }
        }
    }
}

// A button that sets its own background keeps text that can be read on it.
TEST(WidgetGuard, ButtonWithItsOwnBackgroundKeepsReadableText)
{
    Themed theme;
    // Light and dark backgrounds are mixed so that one fixed text colour such as black cannot
    // pass: it reads well on white and vanishes on black.
    for (const char* background : {"white", "#FFF59D", "#1B5E20", "black"}) {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* b = new QPushButton("01.01.2026", &window);
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; }").arg(background));
        column->addWidget(b);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage img = b->grab().toImage();
        // Row 1 at half the width lies above the text, so this pixel shows the background as it
        // was really painted.
        const QColor bg = img.pixelColor(img.width() / 2, 1);
        double best = 1;
        // Smoothed glyph edges blend into the background, so the strongest contrast found stands
        // for the text; if nothing stands out, best stays at 1 and fails.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                best = std::max(best, WidgetGuard::contrast(img.pixelColor(x, y), bg));
        EXPECT_GE(best, 3.0) << background;
    }
}

// Labels show their text as written; one that asks for rich text keeps it.
TEST(WidgetGuard, LabelsAndTooltipsShowMarkupAsText)
{
    Themed theme;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // No format is set here: Qt's default would detect the tags and render them as bold text.
    auto* data = new QLabel("<b>Anna</b> & Co", &window);
    auto* rich = new QLabel(&window);
    rich->setTextFormat(Qt::RichText);
    rich->setText("<b>Hilfe</b>");
    column->addWidget(data);
    column->addWidget(rich);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(data->textFormat(), Qt::PlainText);
    EXPECT_EQ(rich->textFormat(), Qt::RichText);

    EXPECT_EQ(WidgetGuard::plainToolTip("Anrufen"), "Anrufen");
    // The p element has Qt read the tip as rich text, where the escaped entities appear as the
    // characters typed.
    EXPECT_EQ(WidgetGuard::plainToolTip("<b>x</b> & y"), "<p>&lt;b&gt;x&lt;/b&gt; &amp; y</p>");
}
