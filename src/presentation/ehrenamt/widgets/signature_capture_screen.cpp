#include "presentation/ehrenamt/widgets/signature_capture_screen.h"

#include "core/errors/app_exception.h"
#include "core/platform/file_picker.h"
#include "core/platform/plugin_registry.h"
#include "core/utils/chosen_file.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/navigator.h"
#include "core/widgets/signature_pad.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "presentation/ehrenamt/ehrenamt_format.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velun {

namespace {

// A signature is a few kilobytes; anything far beyond that is no signature and would only
// bloat the store and every review file it travels in.
constexpr qint64 kMaxSignatureFileBytes = qint64(2) * 1024 * 1024;
constexpr int kMaxSignatureSide = 4000;

// The chosen file as the signature the form can print: a PNG that decodes is taken as it is,
// any other picture is converted to PNG; what does not decode is refused.
QByteArray signatureFromFile(const PickedFile& file)
{
    const auto tooLarge = [] {
        return AppException(QStringLiteral("Die Datei ist zu groß für eine Unterschrift (mehr als %1 MB).")
                                .arg(kMaxSignatureFileBytes / (1024 * 1024)));
    };
    // The size is looked at before anything is read; the reading itself stops at the bound too.
    if ((file.bytes && file.bytes->size() > kMaxSignatureFileBytes)
        || (!file.bytes && QFileInfo(file.path).size() > kMaxSignatureFileBytes))
        throw tooLarge();
    QByteArray bytes = file.bytes ? *file.bytes : ChosenFile::readNow(file.path, kMaxSignatureFileBytes);
    const auto notAPicture = [] {
        return AppException(QStringLiteral("Die gewählte Datei ist kein lesbares Bild. "
                                           "Bitte eine JPG- oder PNG-Datei der Unterschrift wählen."));
    };
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The type comes from the contents, not from the file name.
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format.isEmpty())
        throw notAPicture();
    // The size is read from the header, before a picture of any size is unpacked.
    const auto checkSide = [](QSize size) {
        if (size.width() > kMaxSignatureSide || size.height() > kMaxSignatureSide)
            throw AppException(QStringLiteral("Das Bild ist zu groß für eine Unterschrift (%1 × %2 Pixel, "
                                              "höchstens %3 Pixel je Seite).")
                                   .arg(size.width())
                                   .arg(size.height())
                                   .arg(kMaxSignatureSide));
    };
    checkSide(reader.size());
    const QImage image = reader.read();
    if (image.isNull())
        throw notAPicture();
    checkSide(image.size());
    if (format == "png")
        return bytes;
    // The form draws PNG only, so the preview shows what will be printed.
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        throw AppException(QStringLiteral("Unterschrift konnte nicht erzeugt werden."));
    return png;
}

} // namespace

SignatureCaptureScreen::SignatureCaptureScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Unterschrift"), this);
    column->addWidget(bar_);

    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);

    auto* draw = new QWidget(tabs_);
    auto* drawColumn = new QVBoxLayout(draw);
    drawColumn->setContentsMargins(16, 16, 16, 16);
    auto* drawHint = new QLabel(QStringLiteral("Mit dem Finger oder Stift im Feld unterschreiben."), draw);
    drawHint->setStyleSheet(QStringLiteral("color: %1;").arg(kEhrenamtGrey.name()));
    drawColumn->addWidget(drawHint);
    auto* padFrame = new QFrame(draw);
    padFrame->setObjectName(QStringLiteral("padFrame"));
    padFrame->setStyleSheet(
        QStringLiteral("QFrame#padFrame { background: white; border: 1px solid #BDBDBD; border-radius: 8px; }"));
    auto* padLayout = new QVBoxLayout(padFrame);
    padLayout->setContentsMargins(2, 2, 2, 2);
    pad_ = new SignaturePad(padFrame);
    padLayout->addWidget(pad_);
    drawColumn->addWidget(padFrame, 1);
    auto* buttons = new QHBoxLayout;
    clear_ = new QPushButton(symbolIcon(Symbol::Refresh, kEhrenamtGreen), QStringLiteral("Löschen"), draw);
    clear_->setAccessibleName(QStringLiteral("Unterschrift löschen"));
    clear_->setProperty("variant", QStringLiteral("outlined"));
    accept_ = new QPushButton(symbolIcon(Symbol::Check, Qt::white), QStringLiteral("Übernehmen"), draw);
    buttons->addWidget(clear_, 1);
    buttons->addWidget(accept_, 1);
    drawColumn->addLayout(buttons);
    connect(clear_, &QPushButton::clicked, pad_, &SignaturePad::clear);
    connect(accept_, &QPushButton::clicked, this, &SignatureCaptureScreen::saveDrawn);
    tabs_->addTab(draw, symbolIcon(Symbol::Pen, kEhrenamtGreen), QStringLiteral("Zeichnen"));

    auto* image = new QWidget(tabs_);
    auto* imageColumn = new QVBoxLayout(image);
    imageColumn->addStretch(1);
    auto* bigIcon = new QLabel(image);
    bigIcon->setPixmap(tintedPixmap(symbolIcon(Symbol::Upload, kEhrenamtGrey), 72, kEhrenamtGrey));
    imageColumn->addWidget(bigIcon, 0, Qt::AlignHCenter);
    auto* imageHint = new QLabel(QStringLiteral("Ein vorhandenes Bild der Unterschrift (JPG/PNG) auswählen."), image);
    imageHint->setAlignment(Qt::AlignCenter);
    imageHint->setWordWrap(true);
    imageHint->setStyleSheet(QStringLiteral("color: %1;").arg(kEhrenamtGrey.name()));
    imageColumn->addWidget(imageHint);
    pick_ = new QPushButton(symbolIcon(Symbol::Upload, Qt::white), QStringLiteral("Bild auswählen"), image);
    connect(pick_, &QPushButton::clicked, this, &SignatureCaptureScreen::pickImage);
    imageColumn->addWidget(pick_, 0, Qt::AlignHCenter);
    imageColumn->addStretch(1);
    tabs_->addTab(image, symbolIcon(Symbol::Upload, kEhrenamtGreen), QStringLiteral("Bild wählen"));

    column->addWidget(tabs_, 1);
}

void SignatureCaptureScreen::finish(const QByteArray& bytes)
{
    if (auto* nav = Navigator::of(this))
        nav->popScreen(this, QString::fromLatin1(bytes.toBase64()));
}

void SignatureCaptureScreen::saveDrawn()
{
    if (pad_->isEmpty()) {
        SnackBarUtils::showWarningSnackBar(this, QStringLiteral("Bitte zuerst unterschreiben."));
        return;
    }
    const std::optional<QByteArray> png = pad_->toPngBytes();
    if (!png) {
        SnackBarUtils::showErrorSnackBar(this, QStringLiteral("Unterschrift konnte nicht erzeugt werden."));
        return;
    }
    finish(*png);
}

void SignatureCaptureScreen::pickImage()
{
    auto picker = PluginRegistry::instance().get<FilePicker>();
    if (!picker)
        return;
    PickFileOptions options;
    options.type = PickFileType::Image;
    // Read below, where the size is bounded before anything is read.
    options.withData = false;
    const auto showError = [this](const QString& message) { SnackBarUtils::showErrorSnackBar(this, message); };
    QFuture<std::optional<PickedFile>> picked;
    try {
        picked = picker->pickFile(options);
    } catch (const std::exception& e) {
        showError(QStringLiteral("Fehler: ") + errorText(e));
        return;
    }
    // Reading and decoding run off the window's thread.
    whenDone(
        picked.then(QtFuture::Launch::Async,
            [](const std::optional<PickedFile>& file) -> std::optional<QByteArray> {
                if (!file || (!file->bytes && file->path.isEmpty()))
                    return std::nullopt;
                return signatureFromFile(*file);
            }),
        this,
        [this](const std::optional<QByteArray>& png) {
            if (png)
                finish(*png);
        },
        showError);
}

QFuture<std::optional<QString>> showSignatureCaptureSheet(QWidget* context)
{
    Navigator* nav = Navigator::of(context);
    if (!nav)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    return nav->push(new SignatureCaptureScreen).then([](const QVariant& result) {
        return result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt;
    });
}

} // namespace velun
