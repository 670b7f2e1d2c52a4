/*
 * Builds a bottom sheet with one pressable row per choice and reports the pressed row's key
 * through a future. A press stores the key in chosen_ and accepts the dialog; choose() then turns
 * the result code and chosen_ into an optional, so a sheet closed without a choice yields none.
 * The object name given to a row is what row() searches for later.
 */
#include "presentation/ehrenamt/widgets/choice_sheet.h"

#include "core/theme/app_theme.h"
#include "core/widgets/dialog_future.h"
#include "presentation/ehrenamt/ehrenamt_format.h"
#include "presentation/ehrenamt/widgets/clickable_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velun {

ChoiceSheet::ChoiceSheet(const QString& heading, const QList<Choice>& choices, QWidget* parent)
    : BottomSheet(parent, 0.7)
{
    setWindowTitle(heading);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(4);
    column->addWidget(makeGrabHandle(this));
    auto* title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("title"));
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(AppTheme::textPoints(16));
    title->setFont(tf);
    column->addWidget(title);
    for (const Choice& c : choices) {
        // Copied because the handler outlives the loop and possibly the caller's list; a captured
        // reference to c would dangle.
        const int key = c.key;
        auto* row = new ClickableFrame(
            [this, key] {
                // Set before accept(), because the result callback in choose() reads chosen() once
                // the dialog has ended.
                chosen_ = key;
                accept();
            },
            this);
        // Key 3 gives "choice-3". Keys must be unique, since row() returns a single match.
        row->setObjectName(QStringLiteral("choice-%1").arg(key));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 8, 8, 8);
        line->setSpacing(16);
        auto* icon = new QLabel(row);
        icon->setPixmap(symbolIcon(c.symbol, ehrenamtGreen()).pixmap(24, 24));
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        auto* t = new QLabel(c.title, row);
        t->setObjectName(QStringLiteral("title"));
        texts->addWidget(t);
        if (!c.subtitle.isEmpty()) {
            auto* s = new QLabel(c.subtitle, row);
            s->setObjectName(QStringLiteral("subtitle"));
            s->setWordWrap(true);
            s->setStyleSheet(QStringLiteral("color: %1;").arg(ehrenamtGrey().name()));
            texts->addWidget(s);
        }
        line->addLayout(texts, 1);
        column->addWidget(row);
    }
}

QWidget* ChoiceSheet::row(int key) const
{
    // Null when no choice had this key.
    return findChild<QWidget*>(QStringLiteral("choice-%1").arg(key));
}

QFuture<std::optional<int>> ChoiceSheet::choose(QWidget* context, const QString& heading, const QList<Choice>& choices)
{
    auto* sheet = new ChoiceSheet(heading, choices, context);
    // chosen() counts only after acceptance; otherwise its initial -1 would be passed on as a key.
    return dialogFuture<std::optional<int>>(
        sheet,
        [sheet](int code) { return code == QDialog::Accepted ? std::optional<int>(sheet->chosen()) : std::nullopt; },
        std::nullopt);
}

} // namespace velun
