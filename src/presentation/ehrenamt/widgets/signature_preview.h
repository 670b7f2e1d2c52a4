#pragma once

#include <QFrame>

#include <optional>

class QLabel;

namespace velun {

// A stored signature (Base64 image text) in a framed box of the given height, drawn at its
// left, scaled down to fit but never enlarged.
class SignaturePreview : public QWidget {
    Q_OBJECT
public:
    SignaturePreview(const std::optional<QString>& base64, int height, QWidget* parent = nullptr);

    // "image", "empty" (no text), "unreadable" (not Base64) or "blank" (no picture in it).
    QString stateName() const { return state_; }
    QLabel* label() const { return label_; }

private:
    QString state_;
    QLabel* label_;
};

} // namespace velun
