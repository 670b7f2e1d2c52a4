#include "presentation/member/widgets/member_change_banner.h"

#include "core/theme/app_theme.h"

#include "core/utils/future_utils.h"
#include "core/access/accessible_interfaces.h"
#include "core/widgets/retire_widgets.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "data/database/app_database.h"
#include "domain/providers/active_view_provider.h"
#include "domain/providers/changes_providers.h"
#include "domain/providers/database_provider.h"
#include "presentation/member/widgets/change_line.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velun {

MemberChangeBanner::MemberChangeBanner(ProviderContainer& container, const QString& memberId, QWidget* parent)
    : QWidget(parent)
    , container_(container)
    , memberId_(memberId)
{
    setObjectName(QStringLiteral("memberChangeBanner"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 16);
    box_ = new QFrame(this);
    box_->setObjectName(QStringLiteral("changeBannerBox"));
    box_->setStyleSheet(QStringLiteral("QFrame#changeBannerBox { background: #E3F2FD; border: 1px solid #64B5F6; "
                                       "border-radius: 12px; }"));
    outer->addWidget(box_);
    auto* column = new QVBoxLayout(box_);
    column->setContentsMargins(12, 8, 8, 10);
    column->setSpacing(4);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* icon = new QLabel(box_);
    icon->setPixmap(symbolIcon(Symbol::SwapHoriz, QColor(0x19, 0x76, 0xD2)).pixmap(20, 20));
    head->addWidget(icon);
    title_ = new QLabel(box_);
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().ink(QColor(0x0D47A1)).name()));
    head->addWidget(title_, 1);
    acknowledge_ = new QPushButton(QStringLiteral("Quittieren"), box_);
    acknowledge_->setFlat(true);
    acknowledge_->setCursor(Qt::PointingHandCursor);
    acknowledge_->setStyleSheet(QStringLiteral("QPushButton { color: #1565C0; background: transparent; font-weight: 600; "
                                               "border: none; padding: 4px 8px; }"));
    connect(acknowledge_, &QPushButton::clicked, this, [this] { acknowledge(); });
    head->addWidget(acknowledge_);
    column->addLayout(head);
    linesColumn_ = new QVBoxLayout;
    linesColumn_->setContentsMargins(28, 0, 0, 0);
    linesColumn_->setSpacing(2);
    column->addLayout(linesColumn_);

    container_.listen(memberChangesProvider, this, [this] { rebuild(); });
    rebuild();
}

QString MemberChangeBanner::title() const
{
    return title_->text();
}

QList<ChangeLine*> MemberChangeBanner::lines() const
{
    return box_->findChildren<ChangeLine*>();
}

void MemberChangeBanner::rebuild()
{
    // While a refresh runs the previous rows still count; before the first read and after a
    // failure there are none.
    const AsyncValue<QList<MemberChangeData>> all = container_.read(memberChangesProvider);
    QList<MemberChangeData> mine;
    if (all.hasValue() && !all.hasError()) {
        for (const MemberChangeData& row : all.value()) {
            if (row.memberId == memberId_)
                mine.append(row);
        }
    }
    rows_ = mine;
    retireLayoutItems(linesColumn_);
    if (rows_.isEmpty()) {
        // The keyboard leaves the box before it goes, for the stop before it (the card's head).
        if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
            for (QWidget* w = focus->previousInFocusChain(); w && w != focus; w = w->previousInFocusChain()) {
                if (!isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()
                    && w->window() == window()) {
                    w->setFocus(Qt::BacktabFocusReason);
                    break;
                }
            }
        }
        setShown(false);
        if (std::exchange(acknowledged_, false) && all.hasData())
            tellMessage(this, QStringLiteral("Änderungen quittiert"));
        return;
    }
    const bool isNew = std::any_of(rows_.cbegin(), rows_.cend(), [](const MemberChangeData& r) { return r.changeType == u"new"; });
    title_->setText(isNew ? QStringLiteral("Seit letztem Import: neu aufgenommen")
                          : QStringLiteral("Seit letztem Import geändert"));
    for (const MemberChangeData& row : rows_) {
        if (row.changeType == u"modified")
            linesColumn_->addWidget(new ChangeLine(row, box_));
    }
    setShown(true);
}

void MemberChangeBanner::setShown(bool on)
{
    if (on && !parentWidget()) {
        // Not placed yet: it appears with the card it is placed in, never as a window.
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        return;
    }
    setVisible(on);
}

void MemberChangeBanner::acknowledge()
{
    const QString mode = container_.read(activeViewProvider);
    whenDone(
        container_.read(databaseProvider)->acknowledgeMemberChanges(memberId_, mode), this,
        [this] {
            // Said to a screen reader once the box is gone; the eye sees it go.
            acknowledged_ = true;
            container_.refresh(memberChangesProvider);
        },
        [this](const QString& error) { SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Fehler: ") + error); });
}

} // namespace velun
