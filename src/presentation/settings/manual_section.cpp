/*
 * Turns the bundled manual's JSON into a list of ManualSection values and keeps the parsed result
 * for the rest of the run. manualSections() reads the resource and passes its bytes to
 * parseManualSections(), which checks the structure and fills the sections through textField() and
 * linesField(). A structural fault ends the whole parse with an AppException, so a caller gets the
 * complete list in file order or nothing.
 */
#include "presentation/settings/manual_section.h"

#include "core/errors/app_exception.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace velun {

namespace {

using nlohmann::ordered_json;

// An absent optional field gives an empty text, which makes the `lf` accessors fall back to the
// normal value. A field that is present with another JSON type, null included, throws even when it
// is optional.
QString textField(const ordered_json& section, const char* key, bool required)
{
    const auto it = section.find(key);
    if (it == section.end()) {
        if (required)
            throw AppException(QStringLiteral("Benutzerhandbuch: Feld \"%1\" fehlt.").arg(QLatin1String(key)));
        return {};
    }
    if (!it->is_string())
        throw AppException(QStringLiteral("Benutzerhandbuch: Feld \"%1\" ist kein Text.").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

// Texts are kept as one JSON string per line so that the file stays readable.
QString linesField(const ordered_json& section, const char* key, bool required)
{
    const auto it = section.find(key);
    if (it == section.end()) {
        if (required)
            throw AppException(QStringLiteral("Benutzerhandbuch: Feld \"%1\" fehlt.").arg(QLatin1String(key)));
        return {};
    }
    if (!it->is_array())
        throw AppException(QStringLiteral("Benutzerhandbuch: Feld \"%1\" ist keine Zeilenliste.").arg(QLatin1String(key)));
    QStringList lines;
    for (const auto& line : *it) {
        if (!line.is_string())
            throw AppException(QStringLiteral("Benutzerhandbuch: Feld \"%1\" enthält eine Zeile ohne Text.")
                                   .arg(QLatin1String(key)));
        lines.append(QString::fromStdString(line.get<std::string>()));
    }
    // The lines ["a", "", "b"] become "a\n\nb". An empty array passes even for a required field
    // and gives an empty text.
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QList<ManualSection> parseManualSections(const QByteArray& json)
{
    ordered_json root;
    try {
        root = ordered_json::parse(json.constData(), json.constData() + json.size());
    } catch (const ordered_json::exception&) {
        throw AppException(QStringLiteral("Benutzerhandbuch: Die Datei ist kein gültiges JSON."));
    }
    // The contains() test has to come first: operator[] on a non-const object would insert a
    // missing "sections" as null.
    if (!root.is_object() || !root.contains("sections") || !root["sections"].is_array())
        throw AppException(QStringLiteral("Benutzerhandbuch: Die Liste \"sections\" fehlt."));
    QList<ManualSection> sections;
    for (const auto& s : root["sections"]) {
        if (!s.is_object())
            throw AppException(QStringLiteral("Benutzerhandbuch: Ein Abschnitt ist kein Objekt."));
        ManualSection section;
        section.icon = textField(s, "icon", true);
        section.lfIcon = textField(s, "lfIcon", false);
        section.title = textField(s, "title", true);
        section.lfTitle = textField(s, "lfTitle", false);
        section.text = linesField(s, "text", true);
        section.lfText = linesField(s, "lfText", false);
        sections.append(section);
    }
    return sections;
}

const QList<ManualSection>& manualSections()
{
    // Runs on the first call only. If the lambda throws, the static stays uninitialised and the
    // next call tries again.
    static const QList<ManualSection> sections = [] {
        QFile file(QStringLiteral(":/manual/user_manual.json"));
        if (!file.open(QIODevice::ReadOnly))
            throw AppException(QStringLiteral("Benutzerhandbuch: Der Text wurde nicht gefunden."));
        return parseManualSections(file.readAll());
    }();
    return sections;
}

} // namespace velun
