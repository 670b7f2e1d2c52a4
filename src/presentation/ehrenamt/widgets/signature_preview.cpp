#include "presentation/ehrenamt/widgets/signature_preview.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace velun {

SignaturePreview::SignaturePreview(const std::optional<QString>& base64, int height, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("signature"));
    label_->setTextFormat(Qt::PlainText);
    if (!base64 || base64->isEmpty()) {
        state_ = QStringLiteral("empty");
        label_->setText(QStringLiteral("Keine Unterschrift hinterlegt"));
        label_->setStyleSheet(QStringLiteral("color: #757575; font-style: italic;"));
        row->addWidget(label_);
        return;
    }
    const auto decoded = QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    bool latin1 = true;
    for (QChar c : *base64)
        latin1 = latin1 && c.unicode() < 0x80;
    if (!latin1 || decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) {
        state_ = QStringLiteral("unreadable");
        label_->setText(QStringLiteral("Unterschrift unlesbar"));
        row->addWidget(label_);
        return;
    }
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("signatureBox"));
    box->setFixedHeight(height);
    box->setStyleSheet(
        QStringLiteral("QFrame#signatureBox { background: white; border: 1px solid #E0E0E0; border-radius: 6px; }"));
    auto* inner = new QHBoxLayout(box);
    inner->setContentsMargins(4, 4, 4, 4);
    label_->setParent(box);
    label_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    const QImage image = QImage::fromData(decoded.decoded);
    state_ = image.isNull() ? QStringLiteral("blank") : QStringLiteral("image");
    if (!image.isNull()) {
        const int room = height - 8;
        const QImage shown = image.height() > room ? image.scaledToHeight(room, Qt::SmoothTransformation) : image;
        label_->setPixmap(QPixmap::fromImage(shown));
    }
    inner->addWidget(label_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    inner->addStretch(1);
    row->addWidget(box);
}

} // namespace velun
