// Every text and symbol of every screen and dialog, in the light and the dark theme, as a reader
// sees it: from the drawn pixels, what is behind it is the most frequent colour of its place and
// the letters are the colour farthest from that in luminance (six pixels at least).

#include "core/theme/app_theme.h"
#include "every_screen.h"
#include "presentation/dashboard/dashboard_screen.h"
#include "presentation/phone_list/phone_list_screen.h"
#include "screen_harness.h"
#include "presentation/phone_list/widgets/member_details_sheet.h"
#include "presentation/dashboard/widgets/side_menu.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QCursor>
#include <QFile>
#include <QSet>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

#include "accessibility_probe.h"

using namespace velun;
using namespace velun::test;

namespace {

double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double ratio(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QString hex(QRgb c)
{
    return QColor(c).name().toUpper();
}

// Runs of rows, then runs of columns with a gap of more than a few columns, that hold anything
// but the background: a line of text, a word group or a symbol each. Lines and borders thinner
// than a letter are left out.
QList<QRect> blocks(const QImage& shot, const QRect& r, QRgb behind)
{
    // Whether anything but the background lies in the rectangle.
    const auto inked = [&](const QRect& area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if ((shot.pixel(x, y) | 0xFF000000) != behind)
                    return true;
        return false;
    };
    const auto rowHasInk = [&](int row) { return inked(QRect(QPoint(r.left(), row), QPoint(r.right(), row))); };
    QList<QRect> found;
    int y = r.top();
    while (y <= r.bottom()) {
        if (!rowHasInk(y)) {
            ++y;
            continue;
        }
        const int top = y;
        while (y <= r.bottom() && rowHasInk(y))
            ++y;
        const int bottom = y - 1;
        int x = r.left();
        while (x <= r.right()) {
            const auto columnHasInk = [&](int col) { return inked(QRect(QPoint(col, top), QPoint(col, bottom))); };
            if (!columnHasInk(x)) {
                ++x;
                continue;
            }
            const int left = x;
            int gap = 0;
            int right = x;
            for (; x <= r.right() && gap <= 6; ++x) {
                if (columnHasInk(x)) {
                    gap = 0;
                    right = x;
                } else {
                    ++gap;
                }
            }
            if (right - left >= 2 && bottom - top >= 4)
                found.append(QRect(QPoint(left, top), QPoint(right, bottom)));
        }
    }
    return found;
}

struct Reading {
    QRgb ink, behind;
    double contrast;
};

// The weakest text or symbol in the place `r` of the shot, if it holds any.
std::optional<Reading> weakest(const QImage& shot, const QRect& r)
{
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xFF000000];
    if (counts.isEmpty())
        return std::nullopt;
    QRgb behind = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(behind))
            behind = it.key();
    std::optional<Reading> result;
    for (const QRect& b : blocks(shot, r, behind)) {
        QHash<QRgb, int> inBlock;
        int inked = 0;
        for (int y = b.top(); y <= b.bottom(); ++y)
            for (int x = b.left(); x <= b.right(); ++x) {
                const QRgb c = shot.pixel(x, y) | 0xFF000000;
                ++inBlock[c];
                inked += c != behind;
            }
        // A filled area (a badge, a bar) is a background of its own, no letter; what fills a
        // corner of the place is the parent's background beside a rounded frame.
        if (inked > 0.8 * b.width() * b.height() && b.width() * b.height() > 150)
            continue;
        const bool atSide = b.left() == r.left() || b.right() == r.right();
        const bool atEnd = b.top() == r.top() || b.bottom() == r.bottom();
        if (atSide && atEnd && b.width() < 12 && b.height() < 12)
            continue;
        QRgb letters = behind;
        for (auto it = inBlock.constBegin(); it != inBlock.constEnd(); ++it)
            if (it.value() >= 6 && std::abs(luminance(it.key()) - luminance(behind)) > std::abs(luminance(letters) - luminance(behind)))
                letters = it.key();
        if (letters == behind)
            continue;
        const double c = ratio(letters, behind);
        if (!result || c < result->contrast)
            result = Reading { letters, behind, c };
    }
    return result;
}

QString textOf(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text().isEmpty() ? QStringLiteral("[Symbol]") : l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text().isEmpty() ? QStringLiteral("[Symbol] ") + b->accessibleName() : b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text().isEmpty() ? e->placeholderText() : e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return w->accessibleName();
}

// Whether the widget draws a text or a symbol of its own (and not only its children's).
bool drawsLetters(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        return !l->text().trimmed().isEmpty() || !l->pixmap().isNull();
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return true;
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return !b->text().isEmpty() || !b->icon().isNull();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return !e->text().isEmpty() || !e->placeholderText().isEmpty();
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
        return true;
    static const QStringList painters { QStringLiteral("velun::ChangeLine"), QStringLiteral("velun::DelegateChip"),
        QStringLiteral("velun::NavChip") };
    return painters.contains(QString::fromLatin1(w->metaObject()->className()));
}

// Every text and symbol of `root` as its window draws it, those under the minimum as lines of
// "where: what ratio (letters on background)".
QStringList weakTexts(const QString& where, QWidget* root)
{
    if (QWidget* f = QApplication::focusWidget())
        f->clearFocus(); // the focus ring is no letter, nor a hovered button's shade
    QCursor::setPos(root->window()->mapToGlobal(QPoint(-50, -50)));
    QApplication::processEvents();
    QWidget* top = root->window();
    const QImage shot = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal scale = shot.width() / qreal(top->width());
    QStringList weak;
    const auto check = [&](QWidget* on, QRect local, const QString& what) {
        local &= on->visibleRegion().boundingRect();
        if (local.isEmpty())
            return;
        const QRect r = QRect(QPointF(on->mapTo(top, local.topLeft())).toPoint() * scale, local.size() * scale)
                        & shot.rect();
        const std::optional<Reading> reading = weakest(shot, r);
        if (reading && reading->contrast < AppTheme::minimumContrast)
            weak << QStringLiteral("%1: %2 %3:1 (%4 auf %5)")
                        .arg(where, what.left(60).simplified())
                        .arg(reading->contrast, 0, 'f', 2)
                        .arg(hex(reading->ink), hex(reading->behind));
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisible() || !w->isEnabled() || (w != top && !top->isAncestorOf(w)))
            continue;
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            QAbstractItemModel* m = view->model();
            for (int row = 0; row < std::min(m->rowCount(view->rootIndex()), 40); ++row)
                for (int col = 0; col < std::min(m->columnCount(view->rootIndex()), 10); ++col) {
                    const QModelIndex i = m->index(row, col, view->rootIndex());
                    // Days outside a calendar's range and other unavailable entries are exempt.
                    if (!(m->flags(i) & Qt::ItemIsEnabled))
                        continue;
                    check(view->viewport(), view->visualRect(i) & view->viewport()->rect(),
                        QStringLiteral("Zeile ") + i.data().toString());
                }
            continue;
        }
        if (drawsLetters(w))
            check(w, w->rect(), textOf(w));
    }
    weak.removeDuplicates();
    return weak;
}

} // namespace

TEST(Contrast, EveryTextAndSymbolIsReadableInBothThemes)
{
    QStringList weak;
    for (const bool dark : { false, true }) {
        AppTheme::apply(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        const QString theme = dark ? QStringLiteral("dunkel") : QStringLiteral("hell");
        ScreenHarness h(QStringLiteral("contrast-") + theme);
        fillStore(h);
        for (const auto& [name, make] : everyScreen(h)) {
            QWidget* screen = h.push(make());
            waitUntilLoaded(screen);
            const QString where = theme + QStringLiteral(" / ") + QString::fromUtf8(name);
            weak += weakTexts(where, screen);
            if (auto* home = qobject_cast<DashboardScreen*>(screen)) {
                home->openMenu();
                weak += weakTexts(where + QStringLiteral(" / Seitenmenü"), home->sideMenu());
            }
            if (auto* phone = qobject_cast<PhoneListScreen*>(screen)) {
                ASSERT_TRUE(doAccessibleAction(phone->filterButton(), QAccessibleActionInterface::pressAction()));
                processEventsUntil([&] { return phone->filterArea() && phone->filterArea()->isVisible(); });
                weak += weakTexts(where + QStringLiteral(" / Filter"), screen);
                MemberDetailsSheet* sheet = phone->showMemberDetails(QStringLiteral("1"));
                ASSERT_NE(sheet, nullptr);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
                weak += weakTexts(where + QStringLiteral(" / Anrufdetails"), sheet);
                sheet->close();
            }
            h.navigator()->pop();
            QApplication::processEvents();
        }
        for (const auto& [name, make] : everyDialog(h)) {
            QDialog* dialog = make();
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog)) << name;
            waitUntilLoaded(dialog);
            weak += weakTexts(theme + QStringLiteral(" / ") + QString::fromUtf8(name), dialog);
            dialog->close();
            QApplication::processEvents();
        }
    }
    AppTheme::apply(AppTheme::lightTheme());

    // Places not mended yet stand in a list, by where they are and what they show without its
    // digits (dates and counts change): a new one fails; one mended is told, to be struck off.
    QFile file(QStringLiteral(VELUN_FIXTURES_DIR "/contrast_pending.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QSet<QString> pending;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            pending.insert(line.trimmed());
    const auto key = [](const QString& line) {
        QString k = line.left(line.lastIndexOf(QStringLiteral(" (")));
        k = k.left(k.lastIndexOf(QLatin1Char(' ')));
        k.remove(QRegularExpression(QStringLiteral("[0-9]")));
        return k.trimmed();
    };
    QStringList unlisted;
    QSet<QString> seen;
    for (const QString& line : weak) {
        seen.insert(key(line));
        if (!pending.contains(key(line)))
            unlisted << line;
    }
    QStringList mended = QStringList(pending.cbegin(), pending.cend());
    mended.removeIf([&](const QString& k) { return seen.contains(k); });
    mended.sort();
    EXPECT_TRUE(unlisted.isEmpty()) << unlisted.size() << " unter 4.5:1\n" << unlisted.join(QLatin1Char('\n')).toStdString();
    if (!mended.isEmpty())
        std::cout << "lesbar, aber noch gelistet:\n" << mended.join(QLatin1Char('\n')).toStdString() << std::endl;
    std::cout << weak.size() << " noch unter 4.5:1 (gelistet)\n" << weak.join(QLatin1Char('\n')).toStdString() << std::endl;
}
