#pragma once

#include "core/state/providers.h"

#include <memory>

namespace velun {

class DelegateService;

std::shared_ptr<DelegateService> createDelegateService(Ref& ref);

// The one delegates store over the run's database; every screen takes it from here.
inline const Provider<std::shared_ptr<DelegateService>> delegateServiceProvider { "delegateServiceProvider",
    &createDelegateService };

} // namespace velun
