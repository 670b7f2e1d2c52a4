#include "domain/providers/custom_field_providers.h"

#include "domain/providers/database_provider.h"

#include <set>

namespace velun {

std::shared_ptr<CustomFieldService> createCustomFieldService(Ref& ref)
{
    return std::make_shared<CustomFieldService>(ref.watch(databaseProvider));
}

QFuture<QList<CustomFieldDefinitionData>> loadCustomFieldDefinitions(Ref& ref)
{
    return ref.watch(customFieldServiceProvider)->getFieldDefinitions();
}

namespace {

// The keys whose value cells have been asked for in this run (cells are created on request).
std::set<MemberModeKey>& requestedValueKeys()
{
    static std::set<MemberModeKey> keys;
    return keys;
}

} // namespace

QFuture<CustomFieldValues> loadCustomFieldValuesForMember(Ref& ref, const MemberModeKey& key)
{
    requestedValueKeys().insert(key);
    return ref.watch(customFieldServiceProvider)->getValuesForMember(key.first, key.second);
}

void refreshAllCustomFieldValues(ProviderContainer& container)
{
    for (const MemberModeKey& key : requestedValueKeys())
        container.invalidate(customFieldValuesForMemberProvider(key));
}

} // namespace velun
