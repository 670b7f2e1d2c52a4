#pragma once

#include "core/state/providers.h"
#include "domain/services/custom_field_service.h"

#include <QMap>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace velun {

std::shared_ptr<CustomFieldService> createCustomFieldService(Ref& ref);
inline const Provider<std::shared_ptr<CustomFieldService>> customFieldServiceProvider {
    "customFieldServiceProvider", &createCustomFieldService
};

// Every definition by sort order; the card configuration refreshes it after each change.
QFuture<QList<CustomFieldDefinitionData>> loadCustomFieldDefinitions(Ref& ref);
inline const FutureProvider<QList<CustomFieldDefinitionData>> customFieldDefinitionsProvider {
    "customFieldDefinitionsProvider", &loadCustomFieldDefinitions
};

// The values of one member in one mode, keyed by (member number, data mode).
using CustomFieldValues = QMap<qint64, std::optional<QString>>;
using MemberModeKey = std::pair<QString, QString>;
QFuture<CustomFieldValues> loadCustomFieldValuesForMember(Ref& ref, const MemberModeKey& key);
inline const ProviderFamily<FutureProvider<CustomFieldValues>, MemberModeKey> customFieldValuesForMemberProvider {
    "customFieldValuesForMemberProvider", &loadCustomFieldValuesForMember
};
// After values were written for many members at once (filling a field from a column): every
// member's value cell reads the store again, so a card opened earlier shows what is stored.
void refreshAllCustomFieldValues(ProviderContainer& container);

} // namespace velun
