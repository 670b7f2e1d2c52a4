#include "presentation/member/widgets/add_sbv_sheet.h"

#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "core/errors/app_exception.h"
#include "data/database/app_database.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/member_providers.h"
#include "presentation/member/widgets/member_symbols.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace velun {

AddSbvSheet::AddSbvSheet(ProviderContainer& container, QList<MemberData> candidates, QString dataMode,
    QString listSearchText, QWidget* parent)
    : BottomSheet(parent, 0.7)
    , container_(container)
    , candidates_(std::move(candidates))
    , dataMode_(std::move(dataMode))
    , listSearchText_(std::move(listSearchText))
{
    setWindowTitle(QStringLiteral("Mitglied hinzufügen"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(makeGrabHandle(this), 0, Qt::AlignHCenter);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Mitglied suchen"));
    search_->setAccessibleName(QStringLiteral("Mitglied suchen"));
    search_->setClearButtonEnabled(true);
    search_->addAction(symbolIcon(Symbol::Search, AppTheme::current().onSurfaceVariant), QLineEdit::LeadingPosition);
    column->addWidget(search_);
    list_ = new QListView(this);
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setIconSize(QSize(22, 22));
    list_->setLayoutDirection(Qt::LeftToRight);
    model_ = new QStandardItemModel(this);
    list_->setModel(model_);
    column->addWidget(list_, 1);
    empty_ = new QLabel(QStringLiteral("Keine Mitglieder gefunden"), this);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.row() < shown_.size())
            addMember(shown_.at(index.row()));
    });
    rebuild();
}

void AddSbvSheet::showEvent(QShowEvent* event)
{
    BottomSheet::showEvent(event);
    QPointer<QLineEdit> field = search_;
    QTimer::singleShot(0, this, [field] {
        if (field)
            field->setFocus();
    });
}

void AddSbvSheet::rebuild()
{
    const QString needle = search_->text().toLower().trimmed();
    shown_.clear();
    for (const MemberData& m : candidates_) {
        if (needle.isEmpty() || (m.firstName + u' ' + m.lastName).toLower().contains(needle)
            || m.memberId.toLower().contains(needle))
            shown_.append(m);
    }
    model_->clear();
    const QIcon add = memberSymbolIcon(MemberSymbol::PersonAdd, AppTheme::current().primary);
    for (const MemberData& m : shown_) {
        QString text = (m.firstName + u' ' + m.lastName).trimmed();
        if (m.company1)
            text += u'\n' + *m.company1;
        auto* item = new QStandardItem(add, text);
        item->setToolTip(QStringLiteral("Als SBV markieren"));
        model_->appendRow(item);
    }
    list_->setVisible(!shown_.isEmpty());
    empty_->setVisible(shown_.isEmpty());
}

void AddSbvSheet::addMember(const MemberData& member)
{
    QPointer<AddSbvSheet> self(this);
    const QString id = member.memberId;
    container_.read(databaseProvider)
        ->updateMemberSbv(id, dataMode_, QStringLiteral("1"))
        .then(this, [self, id] {
            if (!self || !self->isVisible())
                return;
            self->container_.invalidate(allMembersProvider);
            self->container_.invalidate(filteredMembersProvider(self->listSearchText_));
            self->container_.invalidate(sbvCountProvider);
            self->candidates_.removeIf([&](const MemberData& m) { return m.memberId == id; });
            self->rebuild();
        })
        .onFailed(this, [self](const std::exception& e) {
            // The flag stays as it was; nothing is refreshed.
            if (self)
                SnackBarUtils::showErrorSnackBar(self, QStringLiteral("Fehler: ") + errorText(e));
        });
}

} // namespace velun
