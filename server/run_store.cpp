/*
 * Chooses the backend by a case-sensitive prefix match alone; the whole location, scheme included,
 * goes on to that backend.
 */
#include "server/run_store.h"

#include "server/postgres_run_store.h"
#include "server/sqlite_run_store.h"

namespace starhop {

std::unique_ptr<RunStore> OpenRunStore(const std::string& location) {
    if (location.starts_with("postgresql://") || location.starts_with("postgres://"))
        return OpenPostgresRunStore(location);
    return OpenSqliteRunStore(location);
}

}  // namespace starhop
