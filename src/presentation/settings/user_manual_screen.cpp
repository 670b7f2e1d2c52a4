/*
 * Shows the manual as a title bar above a scrolling list of collapsible tiles, worded and coloured
 * for the active view. The constructor creates the frame once and listens to the active view;
 * rebuild() then makes the whole list anew, at the start and after a change of view. It asks each
 * section for its text, symbol and title, and buildSection() turns these into a tile with the help
 * of glyphIcon() and manualHtml(). The version line follows even when reading the sections failed.
 */
#include "presentation/settings/user_manual_screen.h"

#include "core/theme/app_theme.h"

#include "core/errors/app_exception.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/expansion_tile.h"
#include "domain/providers/active_view_provider.h"
#include "presentation/settings/manual_section.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velun {

namespace {

const QColor kOgAccent(0x01, 0x81, 0x33);
const QColor kLfAccent(0x00, 0x79, 0x6B);
// Shown as it stands in the version line; it is not derived from a build setting, so it changes
// only by editing it here.
const QString kVersion = QStringLiteral("2.7.1");

// The manual's symbols are characters of the text font, drawn in the mode's colour.
QIcon glyphIcon(const QString& glyph, const QColor& color)
{
    // Holds the same 24 by 24 symbol twice, with 24 and with 48 pixels a side, so that it stays
    // sharp on high-density screens.
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(24, 24) * ratio);
        // From here on the painter works in logical units, so one font size and one rectangle
        // serve both passes: at ratio 2.0 the 48 pixels still span 0 to 24.
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content, so it must be cleared before the glyph is drawn.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font;
        font.setPointSizeF(AppTheme::textPoints(20));
        p.setFont(font);
        p.setPen(color);
        p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, glyph);
        // Painting has to end before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The text as a paragraph at 1.5 line height. Escaped whole, so nothing in it acts as markup;
// leading blanks keep the indentation of steps and sub-items.
QString manualHtml(const QString& text)
{
    QStringList lines;
    // trimmed() works on the whole text, so the first line loses its indentation while later lines
    // keep theirs.
    for (const QString& line : text.trimmed().split(QLatin1Char('\n'))) {
        qsizetype indent = 0;
        while (indent < line.size() && line.at(indent) == QLatin1Char(' '))
            ++indent;
        // Rich text would collapse plain blanks, hence the entities. A line of two blanks and "a <
        // b" becomes "&nbsp;&nbsp;a &lt; b".
        lines.append(QStringLiteral("&nbsp;").repeated(indent) + line.mid(indent).toHtmlEscaped());
    }
    return QStringLiteral("<p style=\"line-height:150%; margin:0\">") + lines.join(QStringLiteral("<br>"))
           + QStringLiteral("</p>");
}

} // namespace

UserManualScreen::UserManualScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Benutzerhandbuch"), this);
    column->addWidget(bar_);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("manual"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);

    container_.listen(activeViewProvider, this, [this] { rebuild(); });
    rebuild();
}

void UserManualScreen::rebuild()
{
    // Any value other than "lf" selects the general variant.
    const bool lf = container_.read(activeViewProvider) == QLatin1String("lf");
    const QColor accent = lf ? kLfAccent : kOgAccent;
    bar_->setTitle(lf ? QStringLiteral("WB Benutzerhandbuch") : QStringLiteral("Benutzerhandbuch"));
    // The general variant passes an invalid colour here; kOgAccent colours only the section
    // symbols.
    bar_->setBackgroundColor(lf ? kLfAccent : QColor());

    // The old tiles are deleted with their list further down, so their pointers must not stay in
    // sectionTiles().
    tiles_.clear();
    // Has no parent yet; the scroll area takes ownership in setWidget().
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 16);
    list->setSpacing(0);
    // Cards finished before an exception stay in the list, and the message appears below them.
    try {
        for (const ManualSection& section : manualSections()) {
            auto* card = new QFrame(content);
            card->setProperty("variant", QStringLiteral("card"));
            auto* cardColumn = new QVBoxLayout(card);
            cardColumn->setContentsMargins(0, 0, 0, 0);
            tiles_.append(buildSection(accent, section.textFor(lf), section.iconFor(lf), section.titleFor(lf), card));
            cardColumn->addWidget(tiles_.last());
            list->addWidget(card);
            list->addSpacing(16);
        }
    } catch (const std::exception& e) {
        auto* failure = new QLabel(QStringLiteral("Fehler: ") + errorText(e), content);
        failure->setTextFormat(Qt::PlainText);
        failure->setWordWrap(true);
        list->addWidget(failure);
    }
    list->addSpacing(32);
    auto* version = new QLabel(QStringLiteral("Version ") + kVersion, content);
    version->setObjectName(QStringLiteral("version"));
    version->setTextFormat(Qt::PlainText);
    version->setAlignment(Qt::AlignCenter);
    QFont small = version->font();
    small.setPointSizeF(AppTheme::textPoints(12));
    version->setFont(small);
    version->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().mutedText.name()));
    list->addWidget(version);
    list->addSpacing(16);
    // Takes up spare height, so that a short list stays at the top.
    list->addStretch(1);
    // Replacing the widget deletes the previous list and its open or closed tiles.
    scroll_->setWidget(content);
}

ExpansionTile* UserManualScreen::buildSection(const QColor& accent, const QString& text, const QString& icon,
                                              const QString& title, QWidget* parent)
{
    auto* tile = new ExpansionTile(glyphIcon(icon, accent), title, false, parent);
    tile->bodyLayout()->setContentsMargins(16, 0, 16, 16);
    auto* body = new QLabel(manualHtml(text), tile->body());
    body->setObjectName(QStringLiteral("manualText"));
    // Set explicitly because manualHtml() returns markup; the text inside it is already escaped.
    body->setTextFormat(Qt::RichText);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tile->bodyLayout()->addWidget(body);
    return tile;
}

} // namespace velun
