#pragma once

#include <QFuture>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;

namespace velun {

class AppBar;
class SignaturePad;

// "Unterschrift": draw a signature on the pad, or choose a picture of it. Leaves with the
// Base64 text of the image, or with nothing when closed.
class SignatureCaptureScreen : public QWidget {
    Q_OBJECT
public:
    explicit SignatureCaptureScreen(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    SignaturePad* pad() const { return pad_; }
    QPushButton* clearButton() const { return clear_; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* pickButton() const { return pick_; }
    QLabel* pickStatus() const { return pickStatus_; }

    void saveDrawn();
    void pickImage();

private:
    void finish(const QByteArray& bytes);
    void showPickStatus(const QString& text, bool refusal);

    AppBar* bar_;
    QTabWidget* tabs_;
    SignaturePad* pad_;
    QPushButton* clear_;
    QPushButton* accept_;
    QPushButton* pick_;
    QLabel* pickStatus_;
};

// Opens the capture screen on top of `context`'s screen; yields the signature image text
// when one was accepted.
QFuture<std::optional<QString>> showSignatureCaptureSheet(QWidget* context);

} // namespace velun
