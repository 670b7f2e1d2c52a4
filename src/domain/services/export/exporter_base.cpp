#include "domain/services/export/exporter_base.h"

#include <QFile>
#include <QLocale>

#include <mutex>

namespace velun {

namespace {

struct FontCache {
    std::mutex mutex; // held while loading: a second document waits instead of using Helvetica
    bool tried = false;
    QString dir = QStringLiteral(":/fonts"); // compiled into the program
    std::optional<QByteArray> faces[3];
    QString paths[3];
};

FontCache& cache()
{
    static FontCache c;
    return c;
}

bool looksLikeTrueType(const QByteArray& bytes)
{
    return bytes.size() > 12 && (bytes.startsWith(QByteArray("\x00\x01\x00\x00", 4)) || bytes.startsWith("true"));
}

} // namespace

QString ExporterBase::formatDate(QDate date)
{
    return date.toString(dateFormat);
}

QString ExporterBase::formatMonth(QDate date)
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german.toString(date, QStringLiteral("MMMM"));
}

pdf::PdfTheme ExporterBase::ensureFontsLoaded()
{
    FontCache& c = cache();
    std::lock_guard lock(c.mutex);
    if (!c.tried) {
        c.tried = true; // set first: a failure is never tried again in this run
        const char* files[3] = {"Roboto-Regular.ttf", "Roboto-Bold.ttf", "Roboto-Italic.ttf"};
        for (int i = 0; i < 3; ++i) {
            const QString path = c.dir + u'/' + QLatin1String(files[i]);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                break;
            QByteArray bytes = f.readAll();
            if (!looksLikeTrueType(bytes))
                break; // loading stops at the first failure; the faces read so far stay
            c.faces[i] = std::move(bytes);
            c.paths[i] = path;
        }
    }
    // Without a face Helvetica stands in, as far as it can: a text it cannot print fails the
    // document with the reason instead of coming out with "?" for letters.
    return {c.paths[0], c.paths[1], c.paths[2], true};
}

QFuture<pdf::PdfTheme> ExporterBase::pdfTheme()
{
    return QtFuture::makeReadyFuture(ensureFontsLoaded());
}

std::optional<QByteArray> ExporterBase::cachedFont()
{
    FontCache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.faces[0];
}

std::optional<QByteArray> ExporterBase::cachedBoldFont()
{
    FontCache& c = cache();
    std::lock_guard lock(c.mutex);
    return c.faces[1];
}

pdf::Blocks ExporterBase::listPageHead(const QString& title, QDate today)
{
    return {
        pdf::text(title, {.size = 24, .face = pdf::FontFace::Bold}),
        pdf::spacer(4),
        pdf::text(QStringLiteral("Stand: ") + formatDate(today), {.size = 10, .color = pdf::Color::hex(u"#616161")}),
        pdf::divider(),
        pdf::spacer(8),
    };
}

pdf::PageFormat ExporterBase::listPageFormat()
{
    return pdf::PageFormat::a4Landscape(pdf::Insets::all(2 * 72 / 2.54));
}

QString ExporterBase::listPhone(const MemberData& m)
{
    return m.mobilePrivate ? *m.mobilePrivate : m.phonePrivate.value_or(QString());
}

QString ExporterBase::listEmail(const MemberData& m)
{
    return m.emailAih ? *m.emailAih : m.emailPrivate.value_or(QString());
}

void ExporterBase::enableNeedAppearances(pdf::PdfDocument& document)
{
    document.setNeedAppearances(true);
}

void ExporterBase::setFontDirectoryForTesting(const QString& dir)
{
    FontCache& c = cache();
    std::lock_guard lock(c.mutex);
    c.tried = false;
    c.dir = dir;
    for (auto& f : c.faces)
        f.reset();
    for (auto& p : c.paths)
        p.clear();
}

} // namespace velun
