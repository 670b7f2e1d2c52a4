/*
 * Decodes Base64 text to an image and shows either a framed box with the picture or a short
 * message in its place. setSignature settles the state and which of the two is visible, then calls
 * fitPicture, which scales the decoded image to the room in the box. A resize of the box comes in
 * through eventFilter and runs fitPicture again on the same image.
 */
#include "presentation/ehrenamt/widgets/signature_preview.h"

#include "core/theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>

namespace velun {

namespace {

// The box's inner space, on each side.
constexpr int boxPadding = 4;

} // namespace

SignaturePreview::SignaturePreview(const std::optional<QString>& base64, int height, QWidget* parent)
    : QWidget(parent), height_(height)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("signature"));
    label_->setTextFormat(Qt::PlainText);
    row->addWidget(label_);

    box_ = new QFrame(this);
    box_->setObjectName(QStringLiteral("signatureBox"));
    box_->setFixedHeight(height);
    box_->setStyleSheet(
        QStringLiteral("QFrame#signatureBox { background: white; border: 1px solid #E0E0E0; border-radius: 6px; }"));
    auto* inner = new QHBoxLayout(box_);
    inner->setContentsMargins(boxPadding, boxPadding, boxPadding, boxPadding);
    picture_ = new QLabel(box_);
    picture_->setObjectName(QStringLiteral("signaturePicture"));
    picture_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    // The picture follows the box's width, so the box never asks for the picture's.
    picture_->setMinimumWidth(1);
    inner->addWidget(picture_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    inner->addStretch(1);
    row->addWidget(box_);
    box_->installEventFilter(this);
    // Last, as it writes to the label, the box and the picture created above.
    setSignature(base64);
}

void SignaturePreview::setSignature(const std::optional<QString>& base64)
{
    image_ = QImage();
    // fitPicture leaves a pixmap alone that already has the wanted size, so without this a new
    // signature of the same size would keep the old drawing.
    picture_->clear();
    label_->setStyleSheet({});
    const auto decoded = base64
        ? QByteArray::fromBase64Encoding(base64->toLatin1(), QByteArray::AbortOnBase64DecodingErrors)
        : QByteArray::FromBase64Result {};
    // The text itself is checked as well, since toLatin1 cannot represent characters beyond
    // Latin-1; a single one from 0x80 up makes the signature unreadable.
    bool latin1 = true;
    for (QChar c : base64.value_or(QString()))
        latin1 = latin1 && c.unicode() < 0x80;
    if (!base64 || base64->isEmpty()) {
        state_ = QStringLiteral("empty");
        label_->setText(QStringLiteral("Keine Unterschrift hinterlegt"));
        label_->setStyleSheet(QStringLiteral("color: %1; font-style: italic;").arg(AppTheme::current().mutedText.name()));
    } else if (!latin1 || decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) {
        state_ = QStringLiteral("unreadable");
        label_->setText(QStringLiteral("Unterschrift unlesbar"));
    } else {
        label_->clear();
        // Valid Base64 need not hold an image: fromData then gives a null one, and the box is
        // shown empty.
        image_ = QImage::fromData(decoded.decoded);
        state_ = image_.isNull() ? QStringLiteral("blank") : QStringLiteral("image");
    }
    const bool boxed = state_ == u"image" || state_ == u"blank";
    label_->setVisible(!boxed);
    box_->setVisible(boxed);
    fitPicture();
}

bool SignaturePreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == box_ && event->type() == QEvent::Resize)
        fitPicture();
    return QWidget::eventFilter(watched, event);
}

void SignaturePreview::fitPicture()
{
    if (image_.isNull())
        return;
    // Before the box is laid out, it is as wide as the picture may be drawn.
    const int width = box_->testAttribute(Qt::WA_Resized) ? box_->contentsRect().width() - 2 * boxPadding
                                                           : image_.width();
    // With height_ 60 the room is 52 high: a 600 × 200 image in a wide box becomes 156 × 52. A box
    // narrower than its padding still gives a room one pixel wide.
    const QSize room(std::max(1, width), height_ - 2 * boxPadding);
    QSize shown = image_.size();
    // A 1200 × 3 image in a room 292 wide would round down to height 0; expandedTo keeps one
    // pixel.
    if (shown.width() > room.width() || shown.height() > room.height())
        shown = shown.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (!picture_->pixmap().isNull() && picture_->pixmap().size() == shown)
        return;
    // Scaled from image_, not from the pixmap shown, so repeated resizing does not add up blur.
    picture_->setPixmap(QPixmap::fromImage(
        shown == image_.size() ? image_ : image_.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

} // namespace velun
