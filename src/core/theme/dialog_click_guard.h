#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QWidget;

namespace velun {

// A double click whose first click opens a dialog would land its second click in the new dialog
// when that opens under the pointer, pressing whatever lies there (a date field opening its
// picker on top). A dialog takes no click that is the second of the double click that opened it;
// every later click reaches it as usual. The theme installs it once with the first applied theme.
class DialogClickGuard : public QObject {
    Q_OBJECT
public:
    static void install();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    // The last press anywhere, by the clock of the input events.
    bool pressed_ = false;
    quint64 pressTime_ = 0;
    QPointF pressAt_;
    // The dialog whose press is being dropped, until its button is let go.
    QPointer<QWidget> dropping_;
};

} // namespace velun
