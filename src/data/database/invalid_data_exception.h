#pragma once

#include "core/errors/app_exception.h"

namespace velun {

// A write set that does not fit its table; raised before any statement runs.
class InvalidDataException : public AppException {
public:
    using AppException::AppException;
};

} // namespace velun
