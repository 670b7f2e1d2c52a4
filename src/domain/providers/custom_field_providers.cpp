#include "domain/providers/custom_field_providers.h"

#include "domain/providers/database_provider.h"

namespace velun {

std::shared_ptr<CustomFieldService> createCustomFieldService(Ref& ref)
{
    return std::make_shared<CustomFieldService>(ref.watch(databaseProvider));
}

QFuture<QList<CustomFieldDefinitionData>> loadCustomFieldDefinitions(Ref& ref)
{
    return ref.watch(customFieldServiceProvider)->getFieldDefinitions();
}

QFuture<CustomFieldValues> loadCustomFieldValuesForMember(Ref& ref, const MemberModeKey& key)
{
    return ref.watch(customFieldServiceProvider)->getValuesForMember(key.first, key.second);
}

} // namespace velun
