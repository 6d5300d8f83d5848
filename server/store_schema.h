#pragma once
// The store's schema as numbered migrations, the same for SQLite and PostgreSQL (the statements
// use only what both speak). A store at version N runs migrations N+1… in order on open, each in
// a transaction with its version's record, so a server never sees half a schema.
#include <string_view>
#include <vector>

namespace starhop {

struct Migration {
    int version;
    std::vector<std::string_view> statements;
};

[[nodiscard]] const std::vector<Migration>& StoreMigrations();

}  // namespace starhop
