#pragma once

#include <exception>

namespace velun {

class Connection;

// One unit of work for the database worker. `openError` is set (and `c` null) when the
// store could not be opened or is closed; the job then fails with it.
class DatabaseJob {
public:
    virtual ~DatabaseJob() = default;
    virtual void run(Connection* c, const std::exception_ptr& openError) = 0;
};

} // namespace velun
