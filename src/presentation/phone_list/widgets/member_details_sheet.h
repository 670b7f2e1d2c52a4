#pragma once

#include "data/database/tables/delegates_table.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/phone_call_records_table.h"
#include "core/widgets/bottom_sheet.h"

#include <QColor>
#include <QList>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QMenu;

namespace velun {

class ProviderContainer;
class ToggleSwitch;

// A member's page of the phone list, rising from the bottom: record a call with a note,
// switch the documents flag, choose the delegate, and the call history with its delete
// buttons. Shows what it was given at opening; every write but the delegate's closes it.
class MemberDetailsSheet : public BottomSheet {
    Q_OBJECT
public:
    struct Content {
        MemberData member;
        QList<PhoneCallRecordData> calls; // newest first
        bool hasDocuments = false;
        std::optional<DelegateData> delegate;
        QList<DelegateData> delegates;
        QColor accent;
    };

    MemberDetailsSheet(ProviderContainer& container, Content content, QWidget* parent);

    // "dd.MM.yyyy – HH:mm", then "  (nicht erreicht)" for a missed call.
    static QString callText(const PhoneCallRecordData& record);

    QLineEdit* noteField() const { return note_; }
    QPushButton* reachedButton() const { return reached_; }
    QPushButton* missedButton() const { return missed_; }
    ToggleSwitch* documentsSwitch() const { return documents_; }
    QLabel* delegateLabel() const { return delegateText_; }
    QToolButton* delegateButton() const { return delegateButton_; }
    QMenu* delegateMenu() const { return menu_; }
    QLabel* historyHeading() const { return heading_; }
    // The delete buttons of the history, newest call first.
    QList<QToolButton*> deleteButtons() const { return deletes_; }

    QSize sizeHint() const override;

Q_SIGNALS:
    // A call was stored, "Erreicht" (`reached`) or "Nicht erreicht"; the sheet closes next.
    void callRecorded(bool reached);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addCall(bool reached);
    void setDocuments(bool on);
    void assign(std::optional<qint64> delegateId);
    void deleteCall(qint64 id);
    void showDelegate();
    void fail(const QString& error);
    QString dataMode() const;

    ProviderContainer& container_;
    Content content_;
    QLineEdit* note_;
    QPushButton* reached_;
    QPushButton* missed_;
    ToggleSwitch* documents_;
    QLabel* delegateIcon_ = nullptr;
    QLabel* delegateText_ = nullptr;
    QToolButton* delegateButton_ = nullptr;
    QMenu* menu_ = nullptr;
    QLabel* heading_;
    QList<QToolButton*> deletes_;
    QWidget* handle_ = nullptr;
    qreal dragStartY_ = 0;
    int dragStartHeight_ = 0;
    bool busy_ = false;
};

} // namespace velun
