#pragma once
// The run store in one SQLite file: write-ahead log, one writer at a time (a lock in this
// process, SQLite's own between processes), readers beside it. A commit is in the log before
// the call returns, so a server killed at any moment keeps every verdict it answered.
#include <filesystem>
#include <memory>

#include "server/run_store.h"

namespace starhop {

[[nodiscard]] std::unique_ptr<RunStore> OpenSqliteRunStore(const std::filesystem::path& file);

}  // namespace starhop
