/*
 * Holds the fixed table of call list fields, built on first use and then shared by reference,
 * which ties each field to its label, its PDF column and the member keys it draws on, such as
 * three for the address.
 */
#include "domain/models/delegation_export_field.h"

using namespace Qt::StringLiterals;

namespace velun {

const std::array<DelegationExportFieldInfo, 8>& delegationExportFields()
{
    static const std::array<DelegationExportFieldInfo, 8> fields{{
        {DelegationExportField::name, u"name"_s, u"Name"_s, {u"memberId"_s, u"lastName"_s, u"firstName"_s}, u"Name"_s, 3.0},
        {DelegationExportField::mobile, u"mobile"_s, u"Handy"_s, {u"mobile"_s}, u"Handy"_s, 2.0},
        {DelegationExportField::landline, u"landline"_s, u"Festnetz"_s, {u"landline"_s}, u"Festnetz"_s, 2.0},
        {DelegationExportField::address, u"address"_s, u"Adresse"_s, {u"street"_s, u"postalCode"_s, u"city"_s}, u"Adresse"_s, 2.5},
        {DelegationExportField::email, u"email"_s, u"E-Mail"_s, {u"email"_s}, u"E-Mail"_s, 2.5},
        {DelegationExportField::ogName, u"ogName"_s, u"Ortsgruppe"_s, {u"ogName"_s}, u"OG"_s, 1.5},
        {DelegationExportField::company, u"company"_s, u"Betrieb"_s, {u"company"_s, u"location"_s}, u"Betrieb"_s, 2.0},
        {DelegationExportField::callNotes, u"callNotes"_s, u"Anruf-Notizen"_s, {u"callNotes"_s}, u"Notizen"_s, 2.5},
    }};
    return fields;
}

const DelegationExportFieldInfo& delegationExportFieldInfo(DelegationExportField field)
{
    // The enum value is the array index, so the rows above must stay in the order of the enum's
    // declaration.
    return delegationExportFields()[std::size_t(field)];
}

} // namespace velun
