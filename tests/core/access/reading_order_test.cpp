#include "core/access/reading_order.h"

#include <QAccessible>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace velun;

namespace {

// The names of the children of `w` as assistive tools get them, each checked against its index.
QStringList readChildren(QWidget* w)
{
    QStringList names;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        EXPECT_EQ(iface->indexOfChild(child), i);
        names << child->object()->objectName();
    }
    return names;
}

QLabel* part(const char* name, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(name), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// A card filled in when its data comes takes its place in the column, made after the parts
// below it; an overlay outside the layout keeps its place among the children.
TEST(ReadingOrder, PartsMadeLaterAreReadWhereTheLayoutShowsThem)
{
    installReadingOrder();
    QFrame page;
    auto* column = new QVBoxLayout(&page);
    QLabel* loading = part("loading", &page);
    column->addWidget(loading);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    row->addWidget(part("left", &page));
    part("overlay", &page);
    row->addWidget(part("right", &page));
    column->addWidget(part("tiles", &page));

    column->replaceWidget(loading, part("birthdays", &page));
    delete loading;
    column->insertWidget(0, part("title", &page));

    EXPECT_EQ(readChildren(&page), (QStringList { "title", "overlay", "birthdays", "left", "right", "tiles" }));
}

// A grid filled column by column is read row by row.
TEST(ReadingOrder, AGridIsReadRowByRow)
{
    installReadingOrder();
    QFrame form;
    auto* grid = new QGridLayout(&form);
    grid->addWidget(part("nameLabel", &form), 0, 0);
    grid->addWidget(part("cityLabel", &form), 1, 0);
    grid->addWidget(part("name", &form), 0, 1);
    grid->addWidget(part("city", &form), 1, 1);

    EXPECT_EQ(readChildren(&form), (QStringList { "nameLabel", "name", "cityLabel", "city" }));
}
