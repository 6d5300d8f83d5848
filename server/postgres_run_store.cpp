/*
 * Implements RunStore on a pool of libpq connections. Each public call takes a Lease, which reuses
 * an idle connection or opens one, runs its statements and gives the connection back when it goes
 * out of scope. The static helpers take the Connection already leased, so a call that needs
 * several queries stays on one. A run passes through Enqueue, a claim and Complete, which turns
 * the job into a stored verdict and updates the player's best. Values travel as text both ways,
 * and failed statements surface as StoreError.
 */
#include "server/postgres_run_store.h"

#include <libpq-fe.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "server/store_schema.h"

namespace starhop {

namespace {

// Lets unique_ptr own a PGresult, so it is cleared on every way out, exceptions included.
struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// Connection addresses may carry a password: never repeat one in an error.
std::string Redacted(const std::string& address) {
    const std::size_t scheme = address.find("://");
    const std::size_t at = address.rfind('@');
    if (scheme == std::string::npos || at == std::string::npos || at < scheme) return address;
    const std::size_t colon = address.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) return address;
    return address.substr(0, colon + 1) + "***" + address.substr(at);
}

// Owns one PGconn from connecting to PQfinish; copying is off because two owners would finish it
// twice.
class Connection {
public:
    explicit Connection(const std::string& address) : connection_(PQconnectdb(address.c_str())) {
        if (PQstatus(connection_) != CONNECTION_OK) {
            // Copied before PQfinish, which frees the text it comes from. The destructor does not
            // run when a constructor throws, so the connection has to be finished here.
            const std::string message = PQerrorMessage(connection_);
            PQfinish(connection_);
            throw StoreError(Redacted(address) + ": cannot connect (" + message + ")");
        }
        // Notices ("relation already exists, skipping") are not errors; the server logs its own.
        PQsetNoticeProcessor(
            connection_, [](void* /*unused*/, const char* /*notice*/) {}, nullptr);
    }
    ~Connection() { PQfinish(connection_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs one statement with text parameters; throws StoreError on failure.
    Result Run(const char* sql, const std::vector<std::string>& parameters = {}) {
        // These pointers lead into the strings of parameters, which live until the call returns. A
        // parameter is therefore never SQL NULL; an empty string is sent as an empty string.
        std::vector<const char*> values;
        values.reserve(parameters.size());
        for (const std::string& p : parameters) values.push_back(p.c_str());
        // No parameter types are given, so the server infers them from the statement, and the
        // final 0 asks for results as text, which Field relies on.
        Result result(PQexecParams(connection_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                   nullptr, 0));
        const ExecStatusType status = PQresultStatus(result.get());
        // Statements without rows end in the first status, SELECT and RETURNING in the second,
        // even when they yield no rows. A null result reports a fatal error and so throws too.
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(connection_));
        }
        return result;
    }
    [[nodiscard]] bool Broken() const { return PQstatus(connection_) != CONNECTION_OK; }

private:
    PGconn* connection_;
};

std::string Field(const Result& result, int row, int column) {
    // SQL NULL and an empty string both come back as an empty string.
    return PQgetisnull(result.get(), row, column) ? std::string() : std::string(PQgetvalue(result.get(), row, column));
}
// stoll throws on an empty string, so use this for columns and expressions that cannot be NULL.
std::int64_t IntField(const Result& result, int row, int column) { return std::stoll(Field(result, row, column)); }

class PostgresRunStore final : public RunStore {
public:
    // Brings the schema up to date before the store can be used; a failure to connect or migrate
    // leaves the constructor as an exception.
    explicit PostgresRunStore(std::string address) : address_(std::move(address)) {
        Lease connection(*this);
        Migrate(*connection);
    }

    std::optional<StoredVerdict> FindVerdict(const std::string& runId) override {
        Lease c(*this);
        return ReadVerdict(*c, runId);
    }

    // A lease of 0 marks the job as free to claim. Enqueuing the same run again keeps the first
    // submission and whatever lease it has.
    void Enqueue(const std::string& runId, const std::string& submission, std::int64_t now) override {
        Lease c(*this);
        (void)c->Run(
            "INSERT INTO jobs (run_id, submission, lease_until, created) VALUES ($1, $2, 0, $3) "
            "ON CONFLICT (run_id) DO NOTHING",
            {runId, submission, std::to_string(now)});
    }

    // Claims this one run if its lease has run out: a lease until 160 still holds at 160 and is
    // free at 161. Nothing comes back when the job does not exist, is leased, or is being claimed
    // at this moment, since SKIP LOCKED passes over a locked row instead of waiting.
    std::optional<ClaimedJob> ClaimJob(const std::string& runId, std::int64_t now, std::int64_t leaseUntil) override {
        Lease c(*this);
        const Result claimed = c->Run(
            "UPDATE jobs SET lease_until = $3 WHERE run_id = (SELECT run_id FROM jobs WHERE run_id = $1 AND "
            "lease_until < $2 FOR UPDATE SKIP LOCKED) RETURNING run_id, submission",
            {runId, std::to_string(now), std::to_string(leaseUntil)});
        if (PQntuples(claimed.get()) == 0) return std::nullopt;
        return ClaimedJob{Field(claimed, 0, 0), Field(claimed, 0, 1)};
    }

    // Takes the oldest free job. Because locked rows are skipped, two processes asking together
    // get different jobs, or one gets none, rather than queueing for the same row.
    std::optional<ClaimedJob> ClaimNextJob(std::int64_t now, std::int64_t leaseUntil) override {
        Lease c(*this);
        const Result claimed = c->Run(
            "UPDATE jobs SET lease_until = $2 WHERE run_id = (SELECT run_id FROM jobs WHERE lease_until < $1 "
            "ORDER BY created LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING run_id, submission",
            {std::to_string(now), std::to_string(leaseUntil)});
        if (PQntuples(claimed.get()) == 0) return std::nullopt;
        return ClaimedJob{Field(claimed, 0, 0), Field(claimed, 0, 1)};
    }

    // Sets the lease back to the value Enqueue gives, so the job can be claimed again without
    // waiting for it to expire.
    void ReleaseJob(const std::string& runId) override {
        Lease c(*this);
        (void)c->Run("UPDATE jobs SET lease_until = 0 WHERE run_id = $1", {runId});
    }

    // Stores a verdict once and returns what the table holds for the run. Run, player, best score
    // and removal of the job share one transaction, so a failure part way leaves the job in place
    // to be tried again. When the run already has a verdict, the earlier one stays and is
    // returned.
    StoredVerdict Complete(const StoredVerdict& verdict, const std::string& name) override {
        {
            // The inner block ends this lease before FindVerdict takes its own, so the call never
            // holds two connections.
            Lease c(*this);
            (void)c->Run("BEGIN");
            try {
                const Result inserted = c->Run(
                    "INSERT INTO runs (run_id, player, content_id, accepted, score, reason, result, received) "
                    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT (run_id) DO NOTHING",
                    {verdict.runId, verdict.player, verdict.contentId, verdict.accepted ? "1" : "0",
                     std::to_string(verdict.score), verdict.reason, verdict.result,
                     std::to_string(verdict.receivedAt)});
                // The count is "1" when the row was new. A repeated run gives "0" and skips the
                // player and best updates, as does a rejected one.
                if (std::string(PQcmdTuples(inserted.get())) == "1" && verdict.accepted) {
                    const std::string at = std::to_string(verdict.receivedAt);
                    (void)c->Run("INSERT INTO players (id, created) VALUES ($1, $2) ON CONFLICT (id) DO NOTHING",
                                 {verdict.player, at});
                    // An empty name leaves the stored one alone. Otherwise the update applies just
                    // when the run is later than the last name change, so a run finished late
                    // cannot undo a newer name. The best row below likewise changes only for a
                    // strictly higher score: equalling 900 keeps the earlier run and its time.
                    if (!name.empty()) {
                        (void)c->Run(
                            "UPDATE players SET name = $2, name_changed = $3 WHERE id = $1 AND "
                            "name_changed < $3",
                            {verdict.player, name, at});
                    }
                    (void)c->Run(
                        "INSERT INTO best (content_id, player, score, run_id, achieved) VALUES ($1, $2, $3, $4, "
                        "$5) ON CONFLICT (content_id, player) DO UPDATE SET score = excluded.score, run_id = "
                        "excluded.run_id, achieved = excluded.achieved WHERE excluded.score > best.score",
                        {verdict.contentId, verdict.player, std::to_string(verdict.score), verdict.runId, at});
                }
                (void)c->Run("DELETE FROM jobs WHERE run_id = $1", {verdict.runId});
                (void)c->Run("COMMIT");
            } catch (...) {
                // An open transaction must not go back to the pool with the connection. On a
                // broken one there is nothing to send, and the Lease will drop it.
                if (!c->Broken()) (void)c->Run("ROLLBACK");
                throw;
            }
        }
        std::optional<StoredVerdict> stored = FindVerdict(verdict.runId);
        if (!stored) throw StoreError("the verdict of run " + verdict.runId + " was not stored");
        return *stored;
    }

    std::vector<BoardEntry> Leaderboard(const std::string& contentId, int limit) override {
        Lease c(*this);
        return Board(*c, contentId, 0, limit);
    }

    // Up to span places on either side of the player, cut off at the top. Rank 10 with span 5
    // gives first 5, offset 4 and limit 11, so ranks 5 to 15; rank 2 gives first 1 and limit 7, so
    // ranks 1 to 7. A player with no best on the song gets an empty list.
    std::vector<BoardEntry> Around(const std::string& contentId, const std::string& player, int span) override {
        Lease c(*this);
        const int rank = RankOf(*c, contentId, player);
        if (rank == 0) return {};
        const int first = std::max(1, rank - span);
        return Board(*c, contentId, first - 1, rank + span - first + 1);
    }

    std::optional<PlayerRecord> Player(const std::string& id) override {
        Lease c(*this);
        const Result player = c->Run("SELECT id, name, created FROM players WHERE id = $1", {id});
        if (PQntuples(player.get()) == 0) return std::nullopt;
        PlayerRecord record;
        record.id = Field(player, 0, 0);
        record.name = Field(player, 0, 1);
        record.createdAt = IntField(player, 0, 2);
        // Counts accepted runs alone, while a rejected run still has its row in runs.
        const Result runs = c->Run("SELECT COUNT(*) FROM runs WHERE player = $1 AND accepted = 1", {id});
        record.runs = static_cast<int>(IntField(runs, 0, 0));
        const Result bests = c->Run("SELECT content_id, score FROM best WHERE player = $1 ORDER BY content_id", {id});
        for (int row = 0; row < PQntuples(bests.get()); ++row) {
            const std::string song = Field(bests, row, 0);
            // Ranks are worked out here for each song, which costs two more queries per best, all
            // on the leased connection.
            record.bests.push_back({song, static_cast<int>(IntField(bests, row, 1)), RankOf(*c, song, id)});
        }
        return record;
    }

    // Creates the player first, so that someone without a run can have a name. Returns false when
    // changedAt is not later than the last change, in which case the name stays as it was.
    bool SetName(const std::string& player, const std::string& name, std::int64_t changedAt) override {
        Lease c(*this);
        const std::string at = std::to_string(changedAt);
        (void)c->Run("INSERT INTO players (id, created) VALUES ($1, $2) ON CONFLICT (id) DO NOTHING", {player, at});
        const Result updated = c->Run(
            "UPDATE players SET name = $2, name_changed = $3 WHERE id = $1 AND name_changed < $3", {player, name, at});
        return std::string(PQcmdTuples(updated.get())) == "1";
    }

    // The first registration of a content id stands; a later one changes nothing and raises no
    // error.
    void RegisterSong(const RegisteredSong& song, std::int64_t now) override {
        Lease c(*this);
        (void)c->Run(
            "INSERT INTO songs (content_id, name, beats, distance, seconds, registered_by, created) VALUES ($1, "
            "$2, $3, $4, $5, $6, $7) ON CONFLICT (content_id) DO NOTHING",
            {song.contentId, song.name, song.beatTimes, std::to_string(song.distanceBeat), std::to_string(song.seconds),
             song.registeredBy, std::to_string(now)});
    }

    std::optional<RegisteredSong> FindSong(const std::string& contentId) override {
        Lease c(*this);
        const Result song =
            c->Run("SELECT content_id, name, beats, distance, seconds, registered_by FROM songs WHERE content_id = $1",
                   {contentId});
        if (PQntuples(song.get()) == 0) return std::nullopt;
        // The fields are filled by position, so the SELECT's column order has to follow that of
        // RegisteredSong's members.
        return RegisteredSong{Field(song, 0, 0),
                              Field(song, 0, 1),
                              Field(song, 0, 2),
                              std::stof(Field(song, 0, 3)),
                              std::stof(Field(song, 0, 4)),
                              Field(song, 0, 5)};
    }

    int SongsRegisteredBy(const std::string& player) override {
        Lease c(*this);
        const Result count = c->Run("SELECT COUNT(*) FROM songs WHERE registered_by = $1", {player});
        return static_cast<int>(IntField(count, 0, 0));
    }

    int SchemaVersion() override {
        Lease c(*this);
        const Result version = c->Run("SELECT COALESCE(MAX(version), 0) FROM schema_version");
        return static_cast<int>(IntField(version, 0, 0));
    }

private:
    // A connection from the pool for one call; a broken one is dropped, not returned.
    class Lease {
    public:
        // Takes the connection returned last, or opens a new one when none is idle. Connecting
        // happens after the lock is released, so a slow connect does not hold up other threads.
        // The pool thus grows to the largest number of leases held at once.
        explicit Lease(PostgresRunStore& store) : store_(store) {
            {
                std::lock_guard lock(store.mutex_);
                if (!store.idle_.empty()) {
                    connection_ = std::move(store.idle_.back());
                    store.idle_.pop_back();
                }
            }
            if (!connection_) connection_ = std::make_unique<Connection>(store.address_);
        }
        ~Lease() {
            // Leaving the connection in the unique_ptr closes it; the next lease that finds the
            // pool empty opens a fresh one.
            if (connection_->Broken()) return;
            std::lock_guard lock(store_.mutex_);
            store_.idle_.push_back(std::move(connection_));
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() { return *connection_; }
        Connection* operator->() { return connection_.get(); }

    private:
        PostgresRunStore& store_;
        std::unique_ptr<Connection> connection_;
    };

    // Runs the migrations newer than the recorded version, all in one transaction: if a statement
    // fails, the schema and version return to where they were. The advisory lock belongs to the
    // transaction and ends with it.
    static void Migrate(Connection& c) {
        (void)c.Run("BEGIN");
        try {
            // Servers starting together take turns; the second finds the schema done.
            (void)c.Run("SELECT pg_advisory_xact_lock(4127004)");
            (void)c.Run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            // Read after the lock is held, so a server that waited sees the versions the other one
            // recorded. An empty table counts as version 0.
            const Result version = c.Run("SELECT COALESCE(MAX(version), 0) FROM schema_version");
            const auto current = static_cast<int>(IntField(version, 0, 0));
            for (const Migration& migration : StoreMigrations()) {
                if (migration.version <= current) continue;
                // The copy into a std::string supplies the terminating zero that Run's C string
                // needs and a string_view does not promise.
                for (const std::string_view sql : migration.statements) (void)c.Run(std::string(sql).c_str());
                (void)c.Run("INSERT INTO schema_version (version) VALUES ($1)", {std::to_string(migration.version)});
            }
            (void)c.Run("COMMIT");
        } catch (...) {
            if (!c.Broken()) (void)c.Run("ROLLBACK");
            throw;
        }
    }

    // One plus the number of bests ahead, or 0 when the player has none on this song. Ahead means
    // a higher score, then an earlier time, then a smaller player id: of two scores of 900 reached
    // at 100 and 200, the first ranks higher. This must stay the same order as Board's ORDER BY,
    // or Around would centre on the wrong row.
    static int RankOf(Connection& c, const std::string& contentId, const std::string& player) {
        const Result own =
            c.Run("SELECT score, achieved FROM best WHERE content_id = $1 AND player = $2", {contentId, player});
        if (PQntuples(own.get()) == 0) return 0;
        const Result ahead = c.Run(
            "SELECT COUNT(*) FROM best WHERE content_id = $1 AND (score > $2 OR (score = $2 AND (achieved < $3 OR "
            "(achieved = $3 AND player < $4))))",
            {contentId, Field(own, 0, 0), Field(own, 0, 1), player});
        return static_cast<int>(IntField(ahead, 0, 0)) + 1;
    }

    // Reads a slice of the song's board. Ranks follow from position, so with offset 4 the first
    // row is rank 5. The left join keeps players without a row in players, with an empty name.
    static std::vector<BoardEntry> Board(Connection& c, const std::string& contentId, int offset, int limit) {
        const Result rows = c.Run(
            "SELECT b.player, COALESCE(p.name, ''), b.score, b.run_id, b.achieved FROM best b LEFT JOIN players p "
            "ON p.id = b.player WHERE b.content_id = $1 ORDER BY b.score DESC, b.achieved, b.player LIMIT $2 "
            "OFFSET $3",
            {contentId, std::to_string(limit), std::to_string(offset)});
        std::vector<BoardEntry> entries;
        for (int row = 0; row < PQntuples(rows.get()); ++row) {
            entries.push_back({offset + row + 1, Field(rows, row, 0), Field(rows, row, 1),
                               static_cast<int>(IntField(rows, row, 2)), Field(rows, row, 3), IntField(rows, row, 4)});
        }
        return entries;
    }

    static std::optional<StoredVerdict> ReadVerdict(Connection& c, const std::string& runId) {
        const Result row = c.Run(
            "SELECT run_id, player, content_id, accepted, score, reason, result, received FROM runs WHERE run_id = $1",
            {runId});
        if (PQntuples(row.get()) == 0) return std::nullopt;
        StoredVerdict verdict;
        verdict.runId = Field(row, 0, 0);
        verdict.player = Field(row, 0, 1);
        verdict.contentId = Field(row, 0, 2);
        verdict.accepted = Field(row, 0, 3) == "1";
        verdict.score = static_cast<int>(IntField(row, 0, 4));
        verdict.reason = Field(row, 0, 5);
        verdict.result = Field(row, 0, 6);
        verdict.receivedAt = IntField(row, 0, 7);
        // The rank is not stored but worked out at each read, from the player's best on the song.
        // A run of 500 by someone whose best is 900 therefore shows the rank of the 900, and it
        // may differ at the next read.
        if (verdict.accepted) verdict.rank = RankOf(c, verdict.contentId, verdict.player);
        return verdict;
    }

    std::string address_;
    // Guards idle_ alone; a leased connection belongs to one call and needs no lock.
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace

std::unique_ptr<RunStore> OpenPostgresRunStore(const std::string& address) {
    return std::make_unique<PostgresRunStore>(address);
}

}  // namespace starhop
