#pragma once

#include <QFrame>
#include <QImage>

#include <optional>

class QLabel;

namespace velun {

// A stored signature (Base64 image text) in a framed box of the given height, drawn at its
// left, scaled down to fit the box's height and the width the screen gives it, never enlarged.
class SignaturePreview : public QWidget {
    Q_OBJECT
public:
    SignaturePreview(const std::optional<QString>& base64, int height, QWidget* parent = nullptr);

    // Shows another signature in the same place.
    void setSignature(const std::optional<QString>& base64);

    // "image", "empty" (no text), "unreadable" (not Base64) or "blank" (no picture in it).
    QString stateName() const { return state_; }
    // The text shown instead of a picture.
    QLabel* label() const { return label_; }
    // The picture as it is drawn now.
    QLabel* picture() const { return picture_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitPicture();

    int height_;
    QString state_;
    QImage image_;
    QLabel* label_;
    QFrame* box_;
    QLabel* picture_;
};

} // namespace velun
