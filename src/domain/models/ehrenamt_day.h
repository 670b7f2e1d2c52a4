#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace velun {

// How long the volunteer work of one day took; the stored code decides the amount.
enum class EhrenamtCategory {
    bisVier,   // up to four hours, 5 euro
    ueberVier, // more than four hours, 10 euro
};

// "le4" or "gt4".
QString ehrenamtCategoryCode(EhrenamtCategory category);
// The category whose code is exactly `code` (case and blanks count); none for anything else.
std::optional<EhrenamtCategory> ehrenamtCategoryFromCode(const std::optional<QString>& code);

// One day of a volunteer-allowance month.
struct EhrenamtDay {
    int day = 0;
    std::optional<EhrenamtCategory> category;
    QString reason;
    bool marker = false; // "später ergänzen"

    // Anything entered at all: a category, a reason that is not blank, or the marker.
    bool hasContent() const;
    // Ready for the form: category and reason given and not marked for later.
    bool isComplete() const;

    // Throws std::runtime_error when the object breaks the day-list rules.
    static EhrenamtDay fromJson(const nlohmann::ordered_json& object);
    nlohmann::ordered_json toJson() const;

    // The stored day list; an unreadable text gives the empty list.
    static QList<EhrenamtDay> decodeList(const QString& text);
    // The same, but none when the text is not a readable day list (the empty text is the
    // empty list), so that callers can refuse to overwrite what they cannot read.
    static std::optional<QList<EhrenamtDay>> tryDecodeList(const QString& text);
    // Compact JSON, in the given order; neither sorts nor filters.
    static QString encodeList(const QList<EhrenamtDay>& days);

    bool operator==(const EhrenamtDay&) const = default;
};

// The day counts and the amount of a month.
struct EhrenamtTotals {
    static constexpr int monthlyMaximum = 80;

    int upToFourDays = 0;
    int overFourDays = 0;
    int euro = 0; // uncapped

    // What is paid out: the amount, at most the monthly maximum.
    int euroCapped() const { return euro < monthlyMaximum ? euro : monthlyMaximum; }

    static EhrenamtTotals fromDays(const QList<EhrenamtDay>& days);

    bool operator==(const EhrenamtTotals&) const = default;
};

} // namespace velun
