#pragma once
// The run store in PostgreSQL (libpq), for several server processes sharing one database:
// verification jobs are claimed with SELECT … FOR UPDATE SKIP LOCKED and a lease, so each job is
// played by one process at a time and a job whose process died is taken up by another.
#include <memory>
#include <string>

#include "server/run_store.h"

namespace starhop {

// `address`: a postgresql:// connection address. Throws StoreError when it cannot connect.
[[nodiscard]] std::unique_ptr<RunStore> OpenPostgresRunStore(const std::string& address);

}  // namespace starhop
