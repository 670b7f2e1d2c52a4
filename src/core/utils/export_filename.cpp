/*
 * Builds the suggested export name by turning each part into a slug, adding the date and joining
 * what is not empty.
 */
#include "core/utils/export_filename.h"

namespace velun {

QString export_filename::slug(const QString& text)
{
    // "Müller & Söhne" becomes "mueller_soehne": the first space gives a "_", and "&" and the
    // second space add none because the output already ends in one.
    const QString lower = text.toLower().trimmed();
    QString out;
    out.reserve(lower.size());
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const char16_t c = lower.at(i).unicode();
        // A surrogate pair is one character: one "_".
        if (QChar::isHighSurrogate(c) && i + 1 < lower.size() && lower.at(i + 1).isLowSurrogate())
            ++i;
        switch (c) {
        case u'ä': out += u"ae"; break;
        case u'ö': out += u"oe"; break;
        case u'ü': out += u"ue"; break;
        case u'ß': out += u"ss"; break;
        default:
            if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
                out += QChar(c);
            else if (!out.endsWith(u'_'))
                out += u'_';
        }
    }
    while (out.startsWith(u'_'))
        out.remove(0, 1);
    while (out.endsWith(u'_'))
        out.chop(1);
    return out;
}

QString buildExportFilename(const QString& extension, const QString& label, const QStringList& filters,
                            const std::optional<QString>& mode, QDate today)
{
    QStringList parts{export_filename::slug(label)};
    if (mode && !mode->isEmpty())
        parts.append(export_filename::slug(*mode));
    for (const QString& filter : filters)
        parts.append(export_filename::slug(filter));
    parts.append(today.toString(QStringLiteral("yyyy-MM-dd")));
    // A part without usable characters has an empty slug; left in, it would double the separator.
    // Label "Liste" with filter "?" gives "liste_", then the date.
    parts.removeAll(QString());
    return parts.join(u'_') + u'.' + extension;
}

} // namespace velun
