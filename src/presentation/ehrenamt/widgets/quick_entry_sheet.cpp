/*
 * Edits one day's entry in a bottom sheet and, for today, also loads and stores it. Within the
 * sheet, category_, markerOn_ and the reason field hold the state, and update() derives the
 * segments, the hint and the save button from them after each change. Saving and confirmed
 * deletion both put a day into result_ and accept, which showEhrenamtQuickEntry() turns into the
 * future's value. recordEhrenamtToday() chains the service, the month's document, the sheet and
 * the storing step, and signals the end through one shared promise.
 */
#include "presentation/ehrenamt/widgets/quick_entry_sheet.h"

#include "core/access/accessible_interfaces.h"
#include "core/state/providers.h"
#include "core/theme/app_theme.h"
#include "core/utils/future_utils.h"
#include "core/widgets/dialog_future.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "domain/providers/ehrenamt_providers.h"
#include "domain/services/ehrenamt_service.h"
#include "presentation/ehrenamt/ehrenamt_format.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velun {

QuickEntrySheet::QuickEntrySheet(int day, int month, int year, const std::optional<EhrenamtDay>& current,
                                 QWidget* parent)
    : BottomSheet(parent, 1.0), day_(day)
{
    // Taken over before any widget exists, because the marker box and the closing update() start
    // from these values.
    if (current) {
        category_ = current->category;
        markerOn_ = current->marker;
    }
    setWindowTitle(QStringLiteral("Tag erfassen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 0, 16, 16);
    column->setSpacing(12);
    column->addWidget(makeGrabHandle(this));

    auto* titleRow = new QHBoxLayout;
    title_ = new QLabel(QStringLiteral("Tag erfassen – %1. %2").arg(day).arg(germanMonthYear(month, year)), this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setTextFormat(Qt::PlainText);
    QFont tf = title_->font();
    tf.setBold(true);
    tf.setPointSizeF(AppTheme::textPoints(16));
    title_->setFont(tf);
    titleRow->addWidget(title_, 1);
    // For a day without content delete_ stays null, so users of deleteButton() must check it.
    if (current && current->hasContent()) {
        delete_ = new QToolButton(this);
        delete_->setObjectName(QStringLiteral("delete"));
        delete_->setIcon(symbolIcon(Symbol::Delete, ehrenamtRed()));
        delete_->setIconSize(QSize(24, 24));
        delete_->setAutoRaise(true);
        delete_->setToolTip(QStringLiteral("Eintrag löschen"));
        delete_->setAccessibleName(QStringLiteral("Eintrag löschen"));
        connect(delete_, &QToolButton::clicked, this, &QuickEntrySheet::confirmDelete);
        titleRow->addWidget(delete_);
    }
    column->addLayout(titleRow);

    auto* durationLabel = new QLabel(QStringLiteral("Dauer der ehrenamtlichen Tätigkeit"), this);
    column->addWidget(durationLabel);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    bisVier_ = new QPushButton(QStringLiteral("Bis 4 Std (5 €)"), this);
    ueberVier_ = new QPushButton(QStringLiteral("Über 4 Std (10 €)"), this);
    for (QPushButton* b : {bisVier_, ueberVier_}) {
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setProperty("variant", QStringLiteral("chip"));
        // One of two, or none: pressing the chosen one again lets go of it.
        exposeAsRadioButton(b);
        segments->addWidget(b, 1);
    }
    bisVier_->setObjectName(QStringLiteral("bisVier"));
    ueberVier_->setObjectName(QStringLiteral("ueberVier"));
    // The choice follows the segment's state, however it was ticked.
    connect(bisVier_, &QPushButton::toggled, this, [this] { chooseCategory(EhrenamtCategory::bisVier); });
    connect(ueberVier_, &QPushButton::toggled, this, [this] { chooseCategory(EhrenamtCategory::ueberVier); });
    column->addLayout(segments);

    auto* reasonLabel = new QLabel(QStringLiteral("Art der Tätigkeit / Grund"), this);
    column->addWidget(reasonLabel);
    reason_ = new QPlainTextEdit(this);
    reasonLabel->setBuddy(reason_);
    reason_->setObjectName(QStringLiteral("reason"));
    reason_->setPlaceholderText(QStringLiteral("z.B. Mitgliederbetreuung"));
    reason_->setTabChangesFocus(true);
    reason_->setPlainText(current ? current->reason : QString());
    // Connected only after the initial text is set: update() uses hint_, marker-independent checks
    // and save_, and the widgets are not created yet at that point.
    connect(reason_, &QPlainTextEdit::textChanged, this, [this] {
        fitReasonHeight();
        update();
    });
    column->addWidget(reason_);

    hint_ = new QWidget(this);
    hint_->setObjectName(QStringLiteral("hint"));
    auto* hintRow = new QHBoxLayout(hint_);
    hintRow->setContentsMargins(0, 0, 0, 0);
    auto* hintIcon = new QLabel(hint_);
    hintIcon->setPixmap(symbolIcon(Symbol::Info, ehrenamtOrange()).pixmap(16, 16));
    hintRow->addWidget(hintIcon, 0, Qt::AlignTop);
    auto* hintText = new QLabel(
        QStringLiteral("Stundenangabe und Grund angeben – oder „Marker\" für später setzen."), hint_);
    hintText->setWordWrap(true);
    hintText->setStyleSheet(QStringLiteral("color: %1; ").arg(ehrenamtOrange().name()) + AppTheme::fontSizeCss(12));
    hintRow->addWidget(hintText, 1);
    column->addWidget(hint_);

    marker_ = new QCheckBox(QStringLiteral("Marker setzen (später ergänzen)"), this);
    marker_->setObjectName(QStringLiteral("marker"));
    marker_->setChecked(markerOn_);
    // Connected after setChecked() for the same reason: a day that starts with its marker on would
    // otherwise reach update() before save_ exists.
    connect(marker_, &QCheckBox::toggled, this, [this](bool on) {
        markerOn_ = on;
        update();
    });
    column->addWidget(marker_);
    auto* markerSubtitle = new QLabel(QStringLiteral("Erinnert auf Dashboard & Menü an offene Angaben"), this);
    markerSubtitle->setStyleSheet(QStringLiteral("color: %1; ").arg(ehrenamtGrey().name()) + AppTheme::fontSizeCss(12));
    markerSubtitle->setContentsMargins(24, 0, 0, 0);
    column->addWidget(markerSubtitle);

    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setProperty("variant", QStringLiteral("outlined"));
    cancel_->setAutoDefault(false);
    save_ = new QPushButton(QStringLiteral("Speichern"), this);
    save_->setAutoDefault(false);
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(save_, 1);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &QuickEntrySheet::save);
    column->addLayout(buttons);
    column->addSpacing(16);

    // Both need the finished set of widgets, so they run last and bring the sheet in line with the
    // entry it was opened with.
    fitReasonHeight();
    update();
}

// A marker alone is enough, even without category and reason. Without it both are required, and a
// reason made only of spaces counts as missing.
bool QuickEntrySheet::canSave() const
{
    const bool hasReason = !reason_->toPlainText().trimmed().isEmpty();
    return markerOn_ || (category_.has_value() && hasReason);
}

// Shown only for a half-filled entry: a category without a reason shows it, an untouched sheet
// does not, and setting the marker hides it.
bool QuickEntrySheet::showsHint() const
{
    const bool hasReason = !reason_->toPlainText().trimmed().isEmpty();
    return !markerOn_ && !canSave() && (category_.has_value() || hasReason);
}

// Pressing the other segment replaces the choice: with bisVier chosen, a press on ueberVier stores
// ueberVier, and update() then unticks bisVier.
void QuickEntrySheet::chooseCategory(EhrenamtCategory category)
{
    // Tapping the chosen segment again clears the choice.
    category_ = category_ == category ? std::nullopt : std::optional<EhrenamtCategory>(category);
    update();
}

// Hides QWidget::update(), so an unqualified update() in this class synchronises the controls and
// does not request a repaint.
void QuickEntrySheet::update()
{
    {
        // Without the blockers, setChecked() would emit toggled and re-enter chooseCategory().
        // Switching from bisVier to ueberVier, the unticking of bisVier would store bisVier again
        // and undo the switch.
        const QSignalBlocker blockA(bisVier_), blockB(ueberVier_);
        // An empty category_ equals neither value, so both segments end up unticked.
        bisVier_->setChecked(category_ == EhrenamtCategory::bisVier);
        ueberVier_->setChecked(category_ == EhrenamtCategory::ueberVier);
    }
    hint_->setVisible(showsHint());
    save_->setEnabled(canSave());
}

void QuickEntrySheet::fitReasonHeight()
{
    // One line, growing with the text up to three. The frame's share (border and padding of
    // the style sheet) is known only once the field is polished.
    reason_->ensurePolished();
    const QFontMetrics fm(reason_->font());
    int lines = 0;
    for (QTextBlock b = reason_->document()->begin(); b.isValid(); b = b.next())
        lines += qMax(1, b.layout() ? b.layout()->lineCount() : 1);
    // Wrapped lines count too, so one long paragraph can fill all three. With five lines the
    // height stays at three.
    lines = qBound(1, lines, 3);
    const QMargins frame = reason_->contentsMargins();
    // The document margin applies above and below, hence twice, rounded up so that no fraction is
    // lost. Two lines of 17 with a margin of 4 and a frame of 6 at top and bottom give 34 + 8 + 12
    // + 2 = 56.
    reason_->setFixedHeight(lines * fm.lineSpacing() + int(std::ceil(2 * reason_->document()->documentMargin()))
                            + frame.top() + frame.bottom() + 2);
}

void QuickEntrySheet::save()
{
    // Repeats the condition behind the button's state, so no incomplete day gets into result_
    // whichever way save() is called.
    if (!canSave())
        return;
    // With the marker on, the category may be empty and the reason blank.
    result_ = EhrenamtDay { day_, category_, reason_->toPlainText().trimmed(), markerOn_ };
    accept();
}

// Removes nothing itself: after a yes the sheet is accepted with an empty day, and whoever opened
// the sheet stores that.
void QuickEntrySheet::confirmDelete()
{
    // The answer comes later, when the sheet may already be destroyed.
    QPointer<QuickEntrySheet> self(this);
    askDestructive(this, QStringLiteral("Eintrag löschen?"),
        QStringLiteral("Der Eintrag für den %1. wird entfernt.").arg(day_), QStringLiteral("Löschen"))
        .then(uiContext(), whileAlive(this, [self](bool yes) {
            // A sheet that is no longer visible has already been closed, so a late yes must not
            // accept it.
            if (!yes || !self || !self->isVisible())
                return;
            // Keeps the day number and clears everything else, which tells a deletion apart from a
            // cancel, where no day is returned.
            self->result_ = EhrenamtDay { self->day_, std::nullopt, QString(), false };
            self->accept();
        }));
}

QFuture<std::optional<EhrenamtDay>> showEhrenamtQuickEntry(QWidget* context, int day,
    const std::optional<EhrenamtDay>& current, int month, int year)
{
    auto* sheet = new QuickEntrySheet(day, month, year, current, context);
    return dialogFuture<std::optional<EhrenamtDay>>(
        sheet,
        [sheet](int code) { return code == QDialog::Accepted ? sheet->result() : std::nullopt; },
        std::nullopt);
}

// The future carries no value and no error: it finishes after a cancel, after a reported failure
// and after saving alike, so a caller cannot tell these apart.
QFuture<void> recordEhrenamtToday(QWidget* context, ProviderContainer& container)
{
    // Shared because QPromise can only be moved while several callbacks need it. If the last copy
    // goes away without finish(), the QPromise destructor cancels the future, so nobody waits on
    // it forever.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const auto finish = [promise] { promise->finish(); };
    QPointer<QWidget> ctx(context);
    // The container may be gone by the time the day is stored, so it is checked again before its
    // providers are invalidated.
    QPointer<ProviderContainer> cells(&container);
    const auto fail = [ctx, finish](const QString& message) {
        if (ctx)
            SnackBarUtils::showErrorSnackBar(ctx, QStringLiteral("Fehler: ") + message);
        finish();
    };
    std::shared_ptr<EhrenamtService> service;
    // A failure here happens before any asynchronous step, so it is reported at once and the
    // returned future is already finished.
    try {
        service = container.read(ehrenamtServiceProvider);
    } catch (const std::exception& e) {
        fail(errorText(e));
        return promise->future();
    }
    // Read once, so that the month loaded, the day looked up and the sheet's title agree even when
    // midnight passes in between.
    const QDate today = QDate::currentDate();
    whenDone(
        service->getOrCreateForMonth(today.year(), today.month()), context,
        [=](const EhrenamtDocumentData& row) {
            std::optional<EhrenamtDay> current;
            for (const EhrenamtDay& d : EhrenamtDay::decodeList(row.daysJson)) {
                // The first entry with today's number is used. Without one, current stays empty
                // and the sheet opens blank, without its delete button.
                if (d.day == today.day()) {
                    current = d;
                    break;
                }
            }
            // The page may have been closed or left while the month was loading; then the process
            // ends quietly instead of opening a sheet.
            if (!ctx || !ctx->isVisible()) {
                finish();
                return;
            }
            showEhrenamtQuickEntry(ctx, today.day(), current, today.month(), today.year())
                .then(uiContext(), whileAlive(ctx.data(), [=](const std::optional<EhrenamtDay>& day) {
                    // Only a cancel has no value. A deletion yields an empty day and goes on to
                    // recordToday(), which passes the emptied fields to the service.
                    if (!day) {
                        finish();
                        return;
                    }
                    whenDone(
                        service->recordToday(day->category, day->marker, day->reason), ctx.data(),
                        [=](const EhrenamtDocumentData&) {
                            if (cells)
                                invalidateEhrenamtProviders(*cells);
                            SnackBarUtils::showSuccessSnackBar(ctx, QStringLiteral("Tag erfasst"));
                            finish();
                        },
                        fail);
                }));
        },
        fail);
    return promise->future();
}

} // namespace velun
