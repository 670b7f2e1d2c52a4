/*
 * Builds the sheet that shows one entry of an opened call list and lets the user mark it. The
 * constructor does all the work: it stacks the name, a row for each value the entry has, the call
 * notes and the two mark buttons in a scroll area. The entry is read only while building. Nothing
 * is stored here: the mark leaves the sheet as the dialog's result code, and the caller has to act
 * on it.
 */
#include "presentation/phone_list/widgets/imported_member_sheet.h"

#include "core/theme/app_theme.h"

#include "core/widgets/symbol_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velun {

namespace {

const QColor kAccent(0x00, 0x79, 0x6B);

// Imported text is shown literally: with Qt::PlainText a value such as "<b>Anna</b>" keeps its
// tags instead of being rendered as rich text. An empty style sets no style sheet at all.
QLabel* plain(const QString& text, QWidget* parent, double points, bool bold = false, const QString& style = {})
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSizeF(AppTheme::textPoints(points));
    f.setBold(bold);
    l->setFont(f);
    if (!style.isEmpty())
        l->setStyleSheet(style);
    return l;
}

} // namespace

ImportedMemberSheet::ImportedMemberSheet(const ImportedMember& e, QWidget* parent) : BottomSheet(parent, 0.85)
{
    setWindowTitle(e.displayName());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 8, 0, 0);
    outer->addWidget(makeGrabHandle(this), 0, Qt::AlignHCenter);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 16);
    column->setSpacing(8);
    auto* name = plain(e.displayName(), content, 18, true);
    name->setObjectName(u"name"_s);
    column->addWidget(name);

    // Captures by reference, so it may only run inside this constructor. Each call also records
    // its title in rows_, which keeps rowLabels() in step with the rows on screen.
    const auto row = [&](Symbol symbol, const QString& title, const QString& value) {
        auto* line = new QWidget(content);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 2, 0, 2);
        auto* icon = new QLabel(line);
        icon->setPixmap(symbolIcon(symbol, kAccent).pixmap(20, 20));
        layout->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        // Room for the focus ring of the value, which would otherwise cross its title.
        texts->setSpacing(3);
        texts->addWidget(plain(title, line, 11, false, u"color: %1;"_s.arg(AppTheme::current().mutedText.name())));
        // A Tab stop read with its title, so the numbers are heard on the way to the marks;
        // the keyboard can select and copy the value as the mouse can.
        auto* v = plain(value, line, 14);
        v->setObjectName(u"value"_s);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Must follow setTextInteractionFlags, which sets a focus policy of its own and would
        // replace this one.
        v->setFocusPolicy(Qt::StrongFocus);
        v->setAccessibleName(title + u": "_s + value);
        texts->addWidget(v);
        // The texts take all the width the icon leaves, so long values wrap as late as possible.
        layout->addLayout(texts, 1);
        column->addWidget(line);
        rows_.append(title);
    };
    if (e.mobile)
        row(Symbol::Phone, u"Handy"_s, *e.mobile);
    if (e.landline)
        row(Symbol::Phone, u"Festnetz"_s, *e.landline);
    if (e.email)
        row(Symbol::Note, u"E-Mail"_s, *e.email);
    // An address that is present but empty gives no row; the same holds for the OG and the company
    // below.
    if (e.address && !e.address->isEmpty())
        row(Symbol::Business, u"Adresse"_s, *e.address);
    if (e.ogName && !e.ogName->isEmpty())
        row(Symbol::People, u"OG"_s, *e.ogName);
    if (e.company && !e.company->isEmpty())
        row(Symbol::Business, u"Betrieb"_s, *e.company);
    // Divider and heading come only with notes, so an entry without them goes straight from its
    // values to the buttons.
    if (!e.callNotes.isEmpty()) {
        auto* line = new QFrame(content);
        line->setProperty("variant", u"divider"_s);
        line->setFixedHeight(1);
        column->addWidget(line);
        auto* title = plain(u"Notizen"_s, content, 14);
        QFont f = title->font();
        f.setWeight(QFont::DemiBold);
        title->setFont(f);
        column->addWidget(title);
        for (const QString& note : e.callNotes)
            column->addWidget(plain(u"• "_s + note, content, 13));
    }
    auto* divider = new QFrame(content);
    divider->setProperty("variant", u"divider"_s);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    auto* buttons = new QHBoxLayout;
    reached_ = new QPushButton(symbolIcon(Symbol::CallReceived, Qt::white), u"Erreicht"_s, content);
    reached_->setObjectName(u"reached"_s);
    // QColor built from a plain number is opaque, and name() gives the "#rrggbb" form that the
    // style sheet needs.
    reached_->setStyleSheet(u"QPushButton { background: %1; color: white; border: none; border-radius: 6px; padding: 8px; }"_s.arg(AppTheme::current().tint(QColor(0x00796B)).name()));
    notReached_ = new QPushButton(symbolIcon(Symbol::CallMissed, Qt::white), u"Nicht erreicht"_s, content);
    notReached_->setObjectName(u"notReached"_s);
    notReached_->setStyleSheet(u"QPushButton { background: %1; color: white; border: none; border-radius: 6px; padding: 8px; }"_s.arg(AppTheme::current().tint(QColor(0xFB8C00)).name()));
    buttons->addWidget(reached_, 1);
    buttons->addWidget(notReached_, 1);
    column->addLayout(buttons);
    // Takes up spare height, so a short entry stays at the top instead of being spread over the
    // sheet.
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // Opens on the first mark, not on the values above it: Return and Space mark at once, and
    // Return on a value marks "Erreicht" too.
    reached_->setDefault(true);
    // The sheet is not shown yet; Qt remembers the request and gives the focus once the window is
    // active.
    reached_->setFocus();
    connect(reached_, &QPushButton::clicked, this, &QDialog::accept);
    // Ends with 2, which differs from QDialog's Rejected (0) and Accepted (1), so the caller can
    // tell all three endings apart.
    connect(notReached_, &QPushButton::clicked, this, [this] { done(notReachedCode); });
}

} // namespace velun
