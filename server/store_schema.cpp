/*
 * Defines the tables and indexes of the run store as one list, built on the first call and
 * returned by reference from then on. No foreign keys are declared, so the database does not
 * itself check that a run's player or song exists.
 */
#include "server/store_schema.h"

namespace starhop {

const std::vector<Migration>& StoreMigrations() {
    // A store already at version 1 skips these statements, so a schema change needs a new entry
    // with a higher number. Within an entry each table precedes its indexes, because CREATE INDEX
    // needs the table.
    static const std::vector<Migration> migrations = {
        {1,
         {
             "CREATE TABLE players (id TEXT PRIMARY KEY, name TEXT NOT NULL DEFAULT '', "
             "name_changed BIGINT NOT NULL DEFAULT 0, created BIGINT NOT NULL)",
             "CREATE TABLE songs (content_id TEXT PRIMARY KEY, name TEXT NOT NULL, beats TEXT NOT NULL, "
             "distance DOUBLE PRECISION NOT NULL, seconds DOUBLE PRECISION NOT NULL, registered_by TEXT NOT NULL, "
             "created BIGINT NOT NULL)",
             "CREATE INDEX songs_by_player ON songs (registered_by)",
             "CREATE TABLE runs (run_id TEXT PRIMARY KEY, player TEXT NOT NULL, content_id TEXT NOT NULL, "
             "accepted INTEGER NOT NULL, score INTEGER NOT NULL, reason TEXT NOT NULL, result TEXT NOT NULL, "
             "received BIGINT NOT NULL)",
             "CREATE INDEX runs_by_player ON runs (player)",
             "CREATE TABLE best (content_id TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, "
             "run_id TEXT NOT NULL, achieved BIGINT NOT NULL, PRIMARY KEY (content_id, player))",
             "CREATE INDEX best_board ON best (content_id, score DESC, achieved, player)",
             "CREATE TABLE jobs (run_id TEXT PRIMARY KEY, submission TEXT NOT NULL, lease_until BIGINT NOT NULL, "
             "created BIGINT NOT NULL)",
             "CREATE INDEX jobs_waiting ON jobs (lease_until, created)",
         }},
    };
    return migrations;
}

}  // namespace starhop
