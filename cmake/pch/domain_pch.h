// Headers that nearly every file of the store and the domain reads, parsed once per target.
#pragma once

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/state/providers.h"
#include "data/database/app_database.h"
#include "data/database/tables/members_table.h"
#include "data/database/tables/settings_table.h"
