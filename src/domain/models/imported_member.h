#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velun {

// One entry of an opened call list, with the delegate's marks. Reached and not-reached
// exclude each other when set on screen; a workbook may carry both.
struct ImportedMember {
    std::optional<QString> memberId;
    std::optional<QString> lastName;
    std::optional<QString> firstName;
    std::optional<QString> mobile;
    std::optional<QString> landline;
    std::optional<QString> address; // street, then postal code and city, joined by ", "
    std::optional<QString> email;
    std::optional<QString> ogName;
    std::optional<QString> company; // company and location, joined by " / "
    QStringList callNotes;
    bool reached = false;
    bool notReached = false;

    bool isMarked() const { return reached || notReached; }
    // "Last, First"; else one of the names, the member number, or "—".
    QString displayName() const;

    bool operator==(const ImportedMember&) const = default;
};

// An opened call list as the import screen holds it.
struct DelegationCallList {
    std::optional<QString> delegateName;
    std::optional<qint64> delegateColor; // for a delegate the opening creates (JSON lists only)
    std::optional<QString> exportedBy;
    std::optional<QString> exportDate;   // "dd.MM.yyyy HH:mm", local time
    QList<ImportedMember> entries;
    bool fromWorkbook = false;

    bool operator==(const DelegationCallList&) const = default;
};

} // namespace velun
