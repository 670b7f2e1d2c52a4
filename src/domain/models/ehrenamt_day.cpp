/*
 * Turns day entries into JSON text and back, and adds them up to an amount in euros. Decoding runs
 * from tryDecodeList through fromJson for each object, and an exception from one entry discards
 * the whole list. Encoding takes the reverse path through toJson.
 */
#include "domain/models/ehrenamt_day.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace velun {

using Json = nlohmann::ordered_json;

QString ehrenamtCategoryCode(EhrenamtCategory category)
{
    return category == EhrenamtCategory::bisVier ? QStringLiteral("le4") : QStringLiteral("gt4");
}

std::optional<EhrenamtCategory> ehrenamtCategoryFromCode(const std::optional<QString>& code)
{
    if (!code)
        return std::nullopt;
    if (*code == QLatin1String("le4"))
        return EhrenamtCategory::bisVier;
    if (*code == QLatin1String("gt4"))
        return EhrenamtCategory::ueberVier;
    return std::nullopt;
}

bool EhrenamtDay::hasContent() const
{
    return category.has_value() || !reason.trimmed().isEmpty() || marker;
}

// A marker alone counts as content, yet it keeps the entry from being complete; a reason of blanks
// counts as none.
bool EhrenamtDay::isComplete() const
{
    return category.has_value() && !reason.trimmed().isEmpty() && !marker;
}

namespace {

int dayNumber(const Json& value)
{
    // Cut toward zero; a number that no int holds is as unreadable as a text.
    if (value.is_number_integer()) {
        // Unsigned values get their own test, because one above the int64 range would turn
        // negative when read as signed and could pass the check below.
        if (value.is_number_unsigned()) {
            const auto v = value.get<std::uint64_t>();
            if (v > std::uint64_t(std::numeric_limits<int>::max()))
                throw std::runtime_error("day out of range");
            return int(v);
        }
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            throw std::runtime_error("day out of range");
        return int(v);
    }
    if (value.is_number_float()) {
        const double v = std::trunc(value.get<double>());
        // Cutting comes first, so 3.9 gives 3; isfinite is needed because NaN would pass both
        // comparisons.
        if (!std::isfinite(v) || v < double(std::numeric_limits<int>::min())
            || v > double(std::numeric_limits<int>::max()))
            throw std::runtime_error("day out of range");
        return int(v);
    }
    throw std::runtime_error("day is not a number");
}

} // namespace

EhrenamtDay EhrenamtDay::fromJson(const Json& object)
{
    EhrenamtDay d;
    const auto dayIt = object.find("day");
    if (dayIt == object.end())
        throw std::runtime_error("day missing");
    d.day = dayNumber(*dayIt);

    if (const auto it = object.find("category"); it != object.end() && !it->is_null()) {
        if (!it->is_string())
            throw std::runtime_error("category is not a text");
        // An unknown code leaves the day without a category, while a value of the wrong type
        // throws.
        d.category = ehrenamtCategoryFromCode(QString::fromStdString(it->get<std::string>()));
    }
    if (const auto it = object.find("reason"); it != object.end() && !it->is_null()) {
        if (!it->is_string())
            throw std::runtime_error("reason is not a text");
        d.reason = QString::fromStdString(it->get<std::string>());
    }
    if (const auto it = object.find("marker"); it != object.end() && !it->is_null()) {
        if (!it->is_boolean())
            throw std::runtime_error("marker is not a boolean");
        d.marker = it->get<bool>();
    }
    return d;
}

Json EhrenamtDay::toJson() const
{
    Json o = Json::object();
    o["day"] = day;
    o["category"] = category ? Json(ehrenamtCategoryCode(*category).toStdString()) : Json(nullptr);
    o["reason"] = reason.toStdString();
    o["marker"] = marker;
    return o;
}

std::optional<QList<EhrenamtDay>> EhrenamtDay::tryDecodeList(const QString& text)
{
    // Empty text is a valid empty list; nullopt is kept for text that cannot be read.
    if (text.isEmpty())
        return QList<EhrenamtDay>();
    try {
        const Json parsed = Json::parse(text.toStdString());
        if (!parsed.is_array())
            return std::nullopt;
        QList<EhrenamtDay> days;
        for (const Json& element : parsed) {
            // Elements that are not objects are skipped, but an object that fromJson rejects ends
            // the whole decoding.
            if (element.is_object())
                days.append(fromJson(element));
        }
        return days;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QList<EhrenamtDay> EhrenamtDay::decodeList(const QString& text)
{
    // Unreadable text looks like an empty list here; tryDecodeList tells them apart.
    return tryDecodeList(text).value_or(QList<EhrenamtDay>());
}

QString EhrenamtDay::encodeList(const QList<EhrenamtDay>& days)
{
    Json array = Json::array();
    for (const EhrenamtDay& d : days)
        array.push_back(d.toJson());
    // Invalid UTF-8 is replaced instead of making dump throw; an empty list gives "[]".
    return QString::fromStdString(array.dump(-1, ' ', false, Json::error_handler_t::replace));
}

EhrenamtTotals EhrenamtTotals::fromDays(const QList<EhrenamtDay>& days)
{
    EhrenamtTotals t;
    for (const EhrenamtDay& d : days) {
        // A day without a category matches neither branch and adds nothing, whatever its reason or
        // marker.
        if (d.category == EhrenamtCategory::bisVier)
            ++t.upToFourDays;
        else if (d.category == EhrenamtCategory::ueberVier)
            ++t.overFourDays;
    }
    // Three days of up to four and two of over four give 3 * 5 + 2 * 10 = 35.
    t.euro = t.upToFourDays * 5 + t.overFourDays * 10;
    return t;
}

} // namespace velun
