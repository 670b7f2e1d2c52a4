/*
 * Bottom sheet that lists candidates, narrows them by a search text and marks the clicked one as
 * SBV in the database. takeCandidates() stores the list with its folded search texts, and
 * rebuild() derives the shown selection from it for the model. A click leads to addMember(), which
 * after a successful write invalidates the affected providers and passes the shortened list to
 * takeCandidates() again. The sheet stays open, so several members can be added in a row.
 */
#include "presentation/member/widgets/add_sbv_sheet.h"

#include "core/utils/isolated_text.h"
#include "core/utils/search_fold.h"
#include "core/widgets/control_character_filter.h"
#include "core/widgets/line_edit_icon.h"
#include "core/errors/app_exception.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "data/database/app_database.h"
#include "domain/providers/database_provider.h"
#include "domain/providers/member_providers.h"
#include "presentation/member/widgets/member_symbols.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QAbstractListModel>
#include <QTimer>
#include <QVBoxLayout>

namespace velun {

// One row per shown candidate, made when the view asks for it.
class AddSbvSheet::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Replaces the rows in one model reset, so the view drops its old indexes. The icon is made
    // anew here and takes the primary colour of the theme current at that moment.
    void setShown(MemberSelection shown)
    {
        beginResetModel();
        shown_ = std::move(shown);
        icon_ = memberSymbolIcon(MemberSymbol::PersonAdd, AppTheme::current().primary);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // The list is flat: a valid parent is a row, and rows have no children.
        return parent.isValid() ? 0 : int(shown_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= shown_.size())
            return {};
        const MemberData& m = shown_.at(index.row());
        switch (role) {
        case Qt::DisplayRole: {
            // Each part is isolated on its own before joining, so that the writing direction of
            // one name or company does not affect its neighbours. A company goes on a second line;
            // without one the row has the name alone.
            QString text = (isolated(m.firstName) + u' ' + isolated(m.lastName)).trimmed();
            if (m.company1)
                text += u'\n' + isolated(*m.company1);
            return text;
        }
        case Qt::DecorationRole:
            return icon_;
        case Qt::ToolTipRole:
            return QStringLiteral("Als SBV markieren");
        default:
            return {};
        }
    }

private:
    MemberSelection shown_; // shares the sheet's candidates
    QIcon icon_;
};

// The candidates are handed over last, because takeCandidates() runs rebuild(), which needs the
// search field, model, list and empty label to exist.
AddSbvSheet::AddSbvSheet(ProviderContainer& container, QList<MemberData> candidates, QString dataMode,
    QString listSearchText, QWidget* parent)
    : BottomSheet(parent, 0.7)
    , container_(container)
    , dataMode_(std::move(dataMode))
    , listSearchText_(std::move(listSearchText))
{
    setWindowTitle(QStringLiteral("Mitglied hinzufügen"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(makeGrabHandle(this), 0, Qt::AlignHCenter);
    search_ = new QLineEdit(this);
    markAsSearchField(search_);
    search_->setPlaceholderText(QStringLiteral("Mitglied suchen"));
    search_->setAccessibleName(QStringLiteral("Mitglied suchen"));
    search_->setClearButtonEnabled(true);
    addLeadingIcon(search_, symbolIcon(Symbol::Search, AppTheme::current().onSurfaceVariant), QStringLiteral("Suche"));
    column->addWidget(search_);
    list_ = new QListView(this);
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setIconSize(QSize(22, 22));
    list_->setLayoutDirection(Qt::LeftToRight);
    model_ = new Model(this);
    list_->setModel(model_);
    column->addWidget(list_, 1);
    empty_ = new QLabel(QStringLiteral("Keine Mitglieder gefunden"), this);
    empty_->setAlignment(Qt::AlignCenter);
    column->addWidget(empty_, 1);
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        // Rows of the view are positions in shown_, since rebuild() gives the model the same
        // selection. The check keeps a row beyond its end from being read.
        if (index.row() < shown_.size())
            addMember(shown_.at(index.row()));
    });
    takeCandidates(std::move(candidates));
}

// Fills names_ and ids_ in step with candidates_: entry i of each belongs to candidate i, and
// rebuild() depends on that. Folding happens once per candidate here, so a keystroke folds just
// the search text. candidates_ must not be changed elsewhere without renewing both lists.
void AddSbvSheet::takeCandidates(QList<MemberData> candidates)
{
    candidates_ = std::move(candidates);
    names_.clear();
    ids_.clear();
    names_.reserve(candidates_.size());
    ids_.reserve(candidates_.size());
    for (const MemberData& m : std::as_const(candidates_)) {
        names_.append(foldForSearch(m.firstName + u' ' + m.lastName));
        ids_.append(foldForSearch(m.memberId));
    }
    rebuild();
}

QSize AddSbvSheet::sizeHint() const
{
    const QSize own = BottomSheet::sizeHint();
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    // Asks for at least the height of the parent's window: with an own height of 300 and a window
    // of 900 the hint is 900. Without a parent the own height stands.
    return QSize(own.width(), window ? std::max(own.height(), window->height()) : own.height());
}

void AddSbvSheet::showEvent(QShowEvent* event)
{
    BottomSheet::showEvent(event);
    QPointer<QLineEdit> field = search_;
    // Puts the focus request off until the event loop runs again, after the current show event has
    // been handled. The QPointer covers a field that has been deleted by then.
    QTimer::singleShot(0, this, [field] {
        if (field)
            field->setFocus();
    });
}

// Runs on each change of the text and after each change of the candidates, so a search in progress
// stays applied when a member leaves the list.
void AddSbvSheet::rebuild()
{
    const QString needle = foldForSearch(search_->text());
    if (needle.isEmpty()) {
        shown_ = MemberSelection(candidates_);
    } else {
        QList<qsizetype> positions;
        for (qsizetype i = 0; i < candidates_.size(); ++i) {
            // A hit in either the name or the member number is enough, anywhere in the text. If
            // candidates 1 and 3 match, positions is {1, 3} and row 1 shows candidate 3; the
            // candidates' order is kept.
            if (names_.at(i).contains(needle) || ids_.at(i).contains(needle))
                positions.append(i);
        }
        shown_ = MemberSelection(candidates_, std::move(positions));
    }
    model_->setShown(shown_);
    // List and label have the same stretch and one of them is hidden, so the label takes the
    // list's place when nothing matches.
    list_->setVisible(!shown_.isEmpty());
    empty_->setVisible(shown_.isEmpty());
}

void AddSbvSheet::addMember(const MemberData& member)
{
    QPointer<AddSbvSheet> self(this);
    // Copied because member refers into shown_, which a further search can replace before the
    // write is done. The callback works with this id and not with the reference.
    const QString id = member.memberId;
    onUiThread(container_.read(databaseProvider)->updateMemberSbv(id, dataMode_, QStringLiteral("1")))
        .then(uiContext(),
            whileAlive(this,
                [self, id] {
                    if (!self || !self->isVisible())
                        return;
                    // These providers hold results from before the write: the members, the list
                    // under the search text it was opened with, and the SBV count.
                    self->container_.invalidate(allMembersProvider);
                    self->container_.invalidate(filteredMembersProvider(self->listSearchText_));
                    self->container_.invalidate(sbvCountProvider);
                    // Works on a copy, so candidates_ and its folded texts stay in step until
                    // takeCandidates() replaces them together. The member is found by id, because
                    // positions may have shifted if another addition finished in the meantime.
                    QList<MemberData> left = self->candidates_;
                    left.removeIf([&](const MemberData& m) { return m.memberId == id; });
                    self->takeCandidates(std::move(left));
                }))
        .onFailed(uiContext(), whileAlive(this, [self](const std::exception& e) {
            // The flag stays as it was; nothing is refreshed.
            if (self)
                SnackBarUtils::showErrorSnackBar(self, QStringLiteral("Fehler: ") + errorText(e));
        }));
}

} // namespace velun
