/*
 * Obtains a signature, drawn on a pad or taken from an image file, and returns it as Base64 text
 * to whoever pushed the screen. Both tabs end in finish(), which pops the screen with the encoded
 * bytes. A drawing is encoded at once, while a file passes through the picker's future and a
 * background step, with the pick button disabled and a status line shown meanwhile.
 * showSignatureCaptureSheet() pushes the screen and turns the popped value into an optional.
 */
#include "presentation/ehrenamt/widgets/signature_capture_screen.h"

#include "core/errors/app_exception.h"
#include "core/platform/file_picker.h"
#include "core/platform/plugin_registry.h"
#include "core/utils/future_utils.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/navigator.h"
#include "core/widgets/signature_pad.h"
#include "core/widgets/snack_bar_utils.h"
#include "core/widgets/symbol_icon.h"
#include "presentation/ehrenamt/ehrenamt_format.h"
#include "presentation/ehrenamt/widgets/signature_picture.h"

#include <QHBoxLayout>
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velun {

SignatureCaptureScreen::SignatureCaptureScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new AppBar(QStringLiteral("Unterschrift"), this);
    column->addWidget(bar_);

    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    tabs_->tabBar()->setAccessibleName(QStringLiteral("Unterschrift"));

    auto* draw = new QWidget(tabs_);
    auto* drawColumn = new QVBoxLayout(draw);
    drawColumn->setContentsMargins(16, 16, 16, 16);
    auto* drawHint = new QLabel(QStringLiteral("Mit dem Finger oder Stift im Feld unterschreiben."), draw);
    drawHint->setStyleSheet(QStringLiteral("color: %1;").arg(ehrenamtGrey().name()));
    drawColumn->addWidget(drawHint);
    auto* padFrame = new QFrame(draw);
    padFrame->setObjectName(QStringLiteral("padFrame"));
    // The object name limits the rule to this frame; a plain QFrame selector would also match
    // frames nested in it, labels included.
    padFrame->setStyleSheet(
        QStringLiteral("QFrame#padFrame { background: white; border: 1px solid #BDBDBD; border-radius: 8px; }"));
    auto* padLayout = new QVBoxLayout(padFrame);
    padLayout->setContentsMargins(2, 2, 2, 2);
    pad_ = new SignaturePad(padFrame);
    padLayout->addWidget(pad_);
    drawColumn->addWidget(padFrame, 1);
    auto* buttons = new QHBoxLayout;
    clear_ = new QPushButton(symbolIcon(Symbol::Refresh, ehrenamtGreen()), QStringLiteral("Löschen"), draw);
    clear_->setAccessibleName(QStringLiteral("Unterschrift löschen"));
    clear_->setProperty("variant", QStringLiteral("outlined"));
    accept_ = new QPushButton(symbolIcon(Symbol::Check, Qt::white), QStringLiteral("Übernehmen"), draw);
    buttons->addWidget(clear_, 1);
    buttons->addWidget(accept_, 1);
    drawColumn->addLayout(buttons);
    connect(clear_, &QPushButton::clicked, pad_, &SignaturePad::clear);
    connect(accept_, &QPushButton::clicked, this, &SignatureCaptureScreen::saveDrawn);
    tabs_->addTab(draw, symbolIcon(Symbol::Pen, ehrenamtGreen()), QStringLiteral("Zeichnen"));

    auto* image = new QWidget(tabs_);
    auto* imageColumn = new QVBoxLayout(image);
    imageColumn->addStretch(1);
    auto* bigIcon = new QLabel(image);
    bigIcon->setPixmap(tintedPixmap(symbolIcon(Symbol::Upload, ehrenamtGrey()), 72, ehrenamtGrey()));
    imageColumn->addWidget(bigIcon, 0, Qt::AlignHCenter);
    auto* imageHint = new QLabel(QStringLiteral("Ein vorhandenes Bild der Unterschrift (JPG/PNG) auswählen."), image);
    imageHint->setAlignment(Qt::AlignCenter);
    imageHint->setWordWrap(true);
    imageHint->setStyleSheet(QStringLiteral("color: %1;").arg(ehrenamtGrey().name()));
    imageColumn->addWidget(imageHint);
    pick_ = new QPushButton(symbolIcon(Symbol::Upload, Qt::white), QStringLiteral("Bild auswählen"), image);
    connect(pick_, &QPushButton::clicked, this, &SignatureCaptureScreen::pickImage);
    imageColumn->addWidget(pick_, 0, Qt::AlignHCenter);
    // Says what happens to the chosen picture, and why it was not taken, for as long as the
    // screen shows the tab: a passing message alone can go unseen.
    pickStatus_ = new QLabel(image);
    pickStatus_->setObjectName(QStringLiteral("pickStatus"));
    pickStatus_->setTextFormat(Qt::PlainText);
    pickStatus_->setAlignment(Qt::AlignCenter);
    pickStatus_->setWordWrap(true);
    pickStatus_->hide();
    imageColumn->addWidget(pickStatus_);
    imageColumn->addStretch(1);
    tabs_->addTab(image, symbolIcon(Symbol::Upload, ehrenamtGreen()), QStringLiteral("Bild wählen"));

    column->addWidget(tabs_, 1);
}

// Base64 consists of ASCII characters only, so the Latin-1 conversion loses nothing. Without a
// navigator above the screen nothing happens.
void SignatureCaptureScreen::finish(const QByteArray& bytes)
{
    if (auto* nav = Navigator::of(this))
        nav->popScreen(this, QString::fromLatin1(bytes.toBase64()));
}

// An empty pad or a failed encoding leaves the screen open with the drawing untouched, so the user
// can go on from there.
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

// An empty text hides the line, which is how pickImage() clears it. The flag only selects the
// colour, red for a refusal and grey for progress.
void SignatureCaptureScreen::showPickStatus(const QString& text, bool refusal)
{
    pickStatus_->setText(text);
    pickStatus_->setStyleSheet(
        QStringLiteral("color: %1;").arg((refusal ? ehrenamtRed() : ehrenamtGrey()).name()));
    pickStatus_->setVisible(!text.isEmpty());
}

void SignatureCaptureScreen::pickImage()
{
    auto picker = PluginRegistry::instance().get<FilePicker>();
    // The button's enabled state doubles as the "pick running" flag, so a call that does not come
    // from a click is held back as well.
    if (!picker || !pick_->isEnabled())
        return;
    PickFileOptions options;
    options.type = PickFileType::Image;
    // Read below, where the size is bounded before anything is read.
    options.withData = false;
    // Disabling the button takes the keyboard focus away; it comes back with the answer.
    const bool hadFocus = pick_->hasFocus();
    // Shared by success, cancel and refusal, so the button is usable again after each. Focus is
    // given back only if the button had it before.
    const auto ready = [this, hadFocus] {
        pick_->setEnabled(true);
        if (hadFocus)
            pick_->setFocus();
    };
    // Reports twice on purpose of visibility: the status line stays on the tab, while the snack
    // bar passes.
    const auto refuse = [this, ready](const QString& message) {
        ready();
        showPickStatus(message, true);
        SnackBarUtils::showErrorSnackBar(this, message);
    };
    QFuture<std::optional<PickedFile>> picked;
    // pickFile() can throw before there is a future to carry the error, so this case is refused
    // directly. The button has not been disabled yet.
    try {
        picked = picker->pickFile(options);
    } catch (const std::exception& e) {
        refuse(QStringLiteral("Fehler: ") + errorText(e));
        return;
    }
    // One picture at a time: a second pick while a large photo is still being read would race
    // with it for the screen.
    pick_->setEnabled(false);
    // Set right after the picker has started, so the line already stands there while the user is
    // still choosing.
    showPickStatus(QStringLiteral("Bild wird gelesen …"), false);
    // Reading and decoding run off the window's thread.
    whenDone(
        picked.then(QtFuture::Launch::Async,
            [](const std::optional<PickedFile>& file) -> std::optional<QByteArray> {
                // No file, or one with neither bytes nor a path, counts as a cancel: the handler
                // below clears the status and the screen stays open without a message. This lambda
                // captures nothing, so the background thread touches no widget.
                if (!file || (!file->bytes && file->path.isEmpty()))
                    return std::nullopt;
                return signaturePngFromFile(*file);
            }),
        this,
        [this, ready](const std::optional<QByteArray>& png) {
            // Button and status are reset before finish() pops the screen, and a cancel needs the
            // same reset because the screen stays.
            ready();
            showPickStatus({}, false);
            if (png)
                finish(*png);
        },
        refuse);
}

QFuture<std::optional<QString>> showSignatureCaptureSheet(QWidget* context)
{
    Navigator* nav = Navigator::of(context);
    // Without a navigator the caller gets a finished future with no signature, the same answer as
    // for a cancel.
    if (!nav)
        return QtFuture::makeReadyFuture(std::optional<QString>());
    return nav->push(new SignatureCaptureScreen).then([](const QVariant& result) {
        // finish() always pops with a string, so an invalid variant means that the screen was left
        // without a signature.
        return result.isValid() ? std::optional<QString>(result.toString()) : std::nullopt;
    });
}

} // namespace velun
