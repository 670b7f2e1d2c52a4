#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace velun {

// The fields a call list can carry. The declaration order is the order of the PDF columns
// and of the keys of a member object in the JSON list, whatever order they were chosen in.
enum class DelegationExportField { name, mobile, landline, address, email, ogName, company, callNotes };

struct DelegationExportFieldInfo {
    DelegationExportField field;
    QString id;         // the name in "fields"
    QString label;      // on the export screen
    QStringList keys;   // of a member object
    QString pdfHeader;
    double pdfWeight;
};

// Every field, in declaration order.
const std::array<DelegationExportFieldInfo, 8>& delegationExportFields();
const DelegationExportFieldInfo& delegationExportFieldInfo(DelegationExportField field);

} // namespace velun
