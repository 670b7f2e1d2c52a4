/*
 * Turns JSON object text into an ordered list of key and text pairs and back. Both directions use
 * ordered_json, since the plain json type would sort the keys. Decoding skips members it cannot
 * use instead of rejecting the whole object.
 */
#include "core/utils/json_text_map.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace velun {

TextEntries decodeTextMap(const std::optional<QString>& json)
{
    TextEntries entries;
    if (!json || json->trimmed().isEmpty())
        return entries;
    const QByteArray utf8 = json->toUtf8();
    // The final false makes broken input yield a discarded value instead of an exception.
    const auto doc = nlohmann::ordered_json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return entries;
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_string())
            continue;
        const auto& text = value.get_ref<const std::string&>();
        if (text.empty())
            continue;
        entries.append({QString::fromStdString(key), QString::fromStdString(text)});
    }
    return entries;
}

TextEntries withUniqueKeys(const TextEntries& entries)
{
    TextEntries out;
    for (const auto& entry : entries) {
        // Linear search keeps first positions: a=1, b=2, a=3 becomes a=3, b=2.
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == entry.first; });
        if (it != out.end())
            it->second = entry.second;
        else
            out.append(entry);
    }
    return out;
}

QString encodeTextMap(const TextEntries& entries)
{
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    // A repeated key overwrites its earlier value here too.
    for (const auto& [key, value] : entries)
        doc[key.toStdString()] = value.toStdString();
    return QString::fromStdString(doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace velun
