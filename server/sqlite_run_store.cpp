/*
 * Keeps the score server's data in one SQLite file. Writes share a single connection behind a
 * mutex, while reads borrow connections from a pool and so run beside them. A run enters as a job
 * through Enqueue, is claimed for a limited time, and leaves in Complete, which stores its
 * verdict, updates the player's best score and deletes the job in one transaction. Ranks are not
 * stored but counted from the best scores at each read. The constructor brings the schema up to
 * date before any other call can be made.
 */
#include "server/sqlite_run_store.h"

#include <sqlite3.h>

#include <mutex>
#include <vector>

#include "server/store_schema.h"

// Sections: SQLite helpers (Statement, Execute, OpenConnection, Transaction) · SqliteRunStore
// (verdicts, the job queue and its claims, leaderboards, players and names, songs, the schema
// and its migrations, board queries) · OpenSqliteRunStore.

namespace starhop {

namespace {

// One prepared statement, reset after each use.
class Statement {
public:
    // The length is passed along because a string_view need not end in a zero byte. SQLite
    // compiles just the first statement of the text, so each one needs a Statement of its own. On
    // an error SQLite leaves the handle null, so throwing here, where the destructor will not run,
    // leaks nothing.
    Statement(sqlite3* db, std::string_view sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db) + " in: " + std::string(sql));
    }
    // Also ends a query that was not read to its last row. Methods declare their Reader before
    // their statements, so these are finalized before the connection returns to the pool.
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, result columns from 0. SQLITE_TRANSIENT makes SQLite copy the text,
    // so a temporary may be bound.
    Statement& Bind(int index, std::string_view text) {
        sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // A plain int would be ambiguous between this overload and the one for double, which is why
    // callers write std::int64_t{...}.
    Statement& Bind(int index, std::int64_t value) {
        sqlite3_bind_int64(statement_, index, value);
        return *this;
    }
    Statement& Bind(int index, double value) {
        sqlite3_bind_double(statement_, index, value);
        return *this;
    }
    // True while there is a row.
    bool Step() {
        const int code = sqlite3_step(statement_);
        if (code == SQLITE_ROW) return true;
        if (code == SQLITE_DONE) return false;
        // Reached for every other code, including SQLITE_BUSY once the wait set in OpenConnection
        // has run out.
        throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }
    void Run() {
        while (Step()) {}
    }
    // NULL reads as an empty string, since std::string must not be built from a null pointer.
    [[nodiscard]] std::string Text(int column) const {
        const auto* text = sqlite3_column_text(statement_, column);
        return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
    }
    [[nodiscard]] std::int64_t Int(int column) const { return sqlite3_column_int64(statement_, column); }
    [[nodiscard]] double Real(int column) const { return sqlite3_column_double(statement_, column); }

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

void Execute(sqlite3* db, std::string_view sql) {
    Statement statement(db, sql);
    statement.Run();
}

// SQLITE_OPEN_NOMUTEX turns off SQLite's own locking of a connection, so two threads must never
// use one at the same time. writeMutex_ sees to that for the writer, the pool for the readers.
sqlite3* OpenConnection(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    const int code =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // A failed open can still hand back a handle that has to be closed, and the message
        // belongs to that handle, so it is copied first. Without a handle the text comes from the
        // code alone.
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        throw StoreError(file.string() + ": cannot be opened (" + message + ")");
    }
    // Waits up to 5 seconds for a lock that another connection or process holds before a statement
    // fails as busy.
    sqlite3_busy_timeout(db, 5000);
    return db;
}

// Rolls back on leaving the scope unless Commit succeeded, so an exception between the two undoes
// all the writes.
class Transaction {
public:
    // IMMEDIATE takes the write lock at once. What is read inside, such as the schema version,
    // then cannot be changed by another process before the writes that depend on it.
    explicit Transaction(sqlite3* db) : db_(db) { Execute(db_, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        // Calls SQLite directly, because Execute can throw and a destructor must not.
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit() {
        Execute(db_, "COMMIT");
        // Set after COMMIT went through, so a commit that throws is still rolled back.
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

// Counts the entries ahead of one: a higher score, then the earlier time, then the smaller player
// id. With A 900 at time 10, B 800 at 20 and C 800 at 30, two are ahead of C, which makes it
// third. Board sorts by the same three keys; change both together, or ranks and lists will
// disagree.
constexpr std::string_view kRankSql =
    "SELECT COUNT(*) FROM best WHERE content_id = ?1 AND (score > ?2 OR (score = ?2 AND (achieved < ?3 OR "
    "(achieved = ?3 AND player < ?4))))";

class SqliteRunStore final : public RunStore {
public:
    explicit SqliteRunStore(const std::filesystem::path& file) : file_(file) {
        writer_ = OpenConnection(file);
        try {
            // Lets readers go on while the writer writes. The mode is kept in the file, so the
            // pool's connections get it without asking.
            Execute(writer_, "PRAGMA journal_mode=WAL");
            // With the write-ahead log, NORMAL keeps every commit through a crash of the process;
            // only a power cut can lose the last commits.
            Execute(writer_, "PRAGMA synchronous=NORMAL");
            Migrate();
        } catch (...) {
            // The destructor does not run when a constructor throws, so the connection is closed
            // here.
            sqlite3_close(writer_);
            throw;
        }
    }
    // Closes the connections that are back in the pool, so no call may still be running.
    ~SqliteRunStore() override {
        for (sqlite3* reader : readers_) sqlite3_close(reader);
        sqlite3_close(writer_);
    }
    SqliteRunStore(const SqliteRunStore&) = delete;
    SqliteRunStore& operator=(const SqliteRunStore&) = delete;

    std::optional<StoredVerdict> FindVerdict(const std::string& runId) override {
        Reader reader(*this);
        return ReadVerdict(reader.db, runId);
    }

    // A lease of 0 marks the job as free. Queueing the same run again changes nothing: the first
    // submission and any lease on it stay.
    void Enqueue(const std::string& runId, const std::string& submission, std::int64_t now) override {
        std::lock_guard lock(writeMutex_);
        Statement insert(writer_,
                         "INSERT INTO jobs (run_id, submission, lease_until, created) VALUES (?1, ?2, 0, ?3) "
                         "ON CONFLICT (run_id) DO NOTHING");
        insert.Bind(1, runId).Bind(2, submission).Bind(3, now).Run();
    }

    // Test and claim are one UPDATE, so of two servers asking at once just one gets the row. The
    // lease must have passed: a job held until 1060 cannot be taken at 1060, but can at 1061.
    // Nothing is returned either when there is no such job or when it is still held.
    std::optional<ClaimedJob> ClaimJob(const std::string& runId, std::int64_t now, std::int64_t leaseUntil) override {
        std::lock_guard lock(writeMutex_);
        Statement claim(writer_,
                        "UPDATE jobs SET lease_until = ?3 WHERE run_id = ?1 AND lease_until < ?2 "
                        "RETURNING run_id, submission");
        claim.Bind(1, runId).Bind(2, now).Bind(3, leaseUntil);
        if (!claim.Step()) return std::nullopt;
        ClaimedJob job{claim.Text(0), claim.Text(1)};
        // The row is handed out before the statement has ended. Stepping to the end finishes the
        // write, so that a failure there throws instead of getting lost in the destructor.
        claim.Run();
        return job;
    }

    std::optional<ClaimedJob> ClaimNextJob(std::int64_t now, std::int64_t leaseUntil) override {
        std::lock_guard lock(writeMutex_);
        // Picks the oldest job whose lease has passed. Jobs just queued have lease 0 and count
        // too, so this can take a run before the request that queued it claims it.
        Statement claim(writer_,
                        "UPDATE jobs SET lease_until = ?2 WHERE run_id = (SELECT run_id FROM jobs WHERE "
                        "lease_until < ?1 ORDER BY created LIMIT 1) RETURNING run_id, submission");
        claim.Bind(1, now).Bind(2, leaseUntil);
        if (!claim.Step()) return std::nullopt;
        ClaimedJob job{claim.Text(0), claim.Text(1)};
        claim.Run();
        return job;
    }

    void ReleaseJob(const std::string& runId) override {
        std::lock_guard lock(writeMutex_);
        // Back to 0, so the job can be claimed at once instead of after the rest of its lease. A
        // job already completed has no row left, and nothing happens.
        Statement release(writer_, "UPDATE jobs SET lease_until = 0 WHERE run_id = ?1");
        release.Bind(1, runId).Run();
    }

    // The first verdict of a run is the one that stays. A second call for the same run id changes
    // neither scores nor names, and returns what was stored the first time.
    StoredVerdict Complete(const StoredVerdict& verdict, const std::string& name) override {
        {
            std::lock_guard lock(writeMutex_);
            Transaction transaction(writer_);
            Statement insert(writer_,
                             "INSERT INTO runs (run_id, player, content_id, accepted, score, reason, result, received) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT (run_id) DO NOTHING");
            insert.Bind(1, verdict.runId)
                .Bind(2, verdict.player)
                .Bind(3, verdict.contentId)
                .Bind(4, std::int64_t{verdict.accepted ? 1 : 0})
                .Bind(5, std::int64_t{verdict.score})
                .Bind(6, verdict.reason)
                .Bind(7, verdict.result)
                .Bind(8, verdict.receivedAt)
                .Run();
            // Must be read before the next write on this connection, which would replace the
            // count. It is 0 when the run already had a verdict.
            const bool inserted = sqlite3_changes(writer_) == 1;
            // A refused run is kept in runs, but makes no player and touches no leaderboard.
            if (inserted && verdict.accepted) {
                Statement player(writer_,
                                 "INSERT INTO players (id, created) VALUES (?1, ?2) ON CONFLICT (id) DO NOTHING");
                player.Bind(1, verdict.player).Bind(2, verdict.receivedAt).Run();
                // Comes after the player's row is made, since UpdateName changes rows and does not
                // add them.
                if (!name.empty()) UpdateName(verdict.player, name, verdict.receivedAt);
                // One row per song and player, replaced by a strictly higher score. After 800 at
                // time 20, another 800 at 30 leaves the row alone, so the player keeps the earlier
                // time and the better place in a tie; 810 at 40 replaces it.
                Statement best(writer_,
                               "INSERT INTO best (content_id, player, score, run_id, achieved) VALUES (?1, ?2, ?3, "
                               "?4, ?5) ON CONFLICT (content_id, player) DO UPDATE SET score = excluded.score, "
                               "run_id = excluded.run_id, achieved = excluded.achieved "
                               "WHERE excluded.score > best.score");
                best.Bind(1, verdict.contentId)
                    .Bind(2, verdict.player)
                    .Bind(3, std::int64_t{verdict.score})
                    .Bind(4, verdict.runId)
                    .Bind(5, verdict.receivedAt)
                    .Run();
            }
            // In the same transaction as the verdict: after a crash either both are done, or the
            // job is still there to be claimed again.
            Statement drop(writer_, "DELETE FROM jobs WHERE run_id = ?1");
            drop.Bind(1, verdict.runId).Run();
            transaction.Commit();
        }
        // Read after the commit, because the pool's connections see committed data alone. The rank
        // it brings counts the score just stored.
        std::optional<StoredVerdict> stored = FindVerdict(verdict.runId);
        if (!stored) throw StoreError("the verdict of run " + verdict.runId + " was not stored");
        return *stored;
    }

    std::vector<BoardEntry> Leaderboard(const std::string& contentId, int limit) override {
        Reader reader(*this);
        return Board(reader.db, contentId, 0, limit);
    }

    std::vector<BoardEntry> Around(const std::string& contentId, const std::string& player, int span) override {
        Reader reader(*this);
        const int rank = RankOf(reader.db, contentId, player);
        // Rank 0 means that the player has no score on this song.
        if (rank == 0) return {};
        // Cuts the window off at first place. Rank 20 with span 5 gives first 15, so offset 14 and
        // 11 rows, places 15 to 25; rank 3 gives first 1, offset 0 and 8 rows, places 1 to 8.
        const int first = std::max(1, rank - span);
        return Board(reader.db, contentId, first - 1, rank + span - first + 1);
    }

    std::optional<PlayerRecord> Player(const std::string& id) override {
        Reader reader(*this);
        Statement select(reader.db, "SELECT id, name, created FROM players WHERE id = ?1");
        select.Bind(1, id);
        if (!select.Step()) return std::nullopt;
        PlayerRecord record;
        record.id = select.Text(0);
        record.name = select.Text(1);
        record.createdAt = select.Int(2);
        Statement runs(reader.db, "SELECT COUNT(*) FROM runs WHERE player = ?1 AND accepted = 1");
        runs.Bind(1, id);
        if (runs.Step()) record.runs = static_cast<int>(runs.Int(0));
        Statement bests(reader.db, "SELECT content_id, score FROM best WHERE player = ?1 ORDER BY content_id");
        bests.Bind(1, id);
        while (bests.Step()) record.bests.push_back({bests.Text(0), static_cast<int>(bests.Int(1)), 0});
        // The bests were added with rank 0 as a placeholder; each is now counted on its own board,
        // one lookup per song.
        for (PlayerRecord::Best& best : record.bests) best.rank = RankOf(reader.db, best.contentId, id);
        return record;
    }

    bool SetName(const std::string& player, const std::string& name, std::int64_t changedAt) override {
        std::lock_guard lock(writeMutex_);
        // Makes the player when there is none, so a name can be set before the first accepted run.
        Statement create(writer_, "INSERT INTO players (id, created) VALUES (?1, ?2) ON CONFLICT (id) DO NOTHING");
        create.Bind(1, player).Bind(2, changedAt).Run();
        return UpdateName(player, name, changedAt);
    }

    void RegisterSong(const RegisteredSong& song, std::int64_t now) override {
        std::lock_guard lock(writeMutex_);
        // The first registration of a content id stays, with its name and its registrar; a later
        // one is ignored without an error.
        Statement insert(writer_,
                         "INSERT INTO songs (content_id, name, beats, distance, seconds, registered_by, created) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (content_id) DO NOTHING");
        insert.Bind(1, song.contentId)
            .Bind(2, song.name)
            .Bind(3, song.beatTimes)
            .Bind(4, static_cast<double>(song.distanceBeat))
            .Bind(5, static_cast<double>(song.seconds))
            .Bind(6, song.registeredBy)
            .Bind(7, now)
            .Run();
    }

    std::optional<RegisteredSong> FindSong(const std::string& contentId) override {
        Reader reader(*this);
        Statement select(reader.db,
                         "SELECT content_id, name, beats, distance, seconds, registered_by FROM songs "
                         "WHERE content_id = ?1");
        select.Bind(1, contentId);
        if (!select.Step()) return std::nullopt;
        // Filled by position, so the columns must be selected in the order of the struct's fields.
        // The floats were stored as doubles, which hold them exactly, and come back unchanged.
        return RegisteredSong{select.Text(0),
                              select.Text(1),
                              select.Text(2),
                              static_cast<float>(select.Real(3)),
                              static_cast<float>(select.Real(4)),
                              select.Text(5)};
    }

    int SongsRegisteredBy(const std::string& player) override {
        Reader reader(*this);
        // Counts the songs this player was first to register, as RegisterSong keeps the first
        // registrar.
        Statement count(reader.db, "SELECT COUNT(*) FROM songs WHERE registered_by = ?1");
        count.Bind(1, player);
        return count.Step() ? static_cast<int>(count.Int(0)) : 0;
    }

    int SchemaVersion() override {
        // A read, yet on the writer: CurrentVersion may have to create its table.
        std::lock_guard lock(writeMutex_);
        return CurrentVersion();
    }

private:
    // A read connection from the pool for one call.
    struct Reader {
        explicit Reader(SqliteRunStore& owner) : store(owner) {
            {
                // Held just while the pool is touched; opening a new connection below happens
                // outside the lock.
                std::lock_guard lock(store.readersMutex_);
                if (!store.readers_.empty()) {
                    db = store.readers_.back();
                    store.readers_.pop_back();
                }
            }
            // The pool was empty, so it grows by one, up to the most reads that ever ran at once.
            // If opening throws, the destructor does not run and nothing is put back.
            if (db == nullptr) db = OpenConnection(store.file_);
        }
        ~Reader() {
            std::lock_guard lock(store.readersMutex_);
            store.readers_.push_back(db);
        }
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        SqliteRunStore& store;
        sqlite3* db = nullptr;
    };

    int CurrentVersion() {
        Execute(writer_, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        // MAX over an empty table is NULL, which COALESCE turns into version 0 for a new file.
        Statement select(writer_, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
        return select.Step() ? static_cast<int>(select.Int(0)) : 0;
    }

    void Migrate() {
        std::lock_guard lock(writeMutex_);
        // One transaction for all the steps, so a failing one leaves the old schema whole. The
        // version is read under the write lock, so two processes starting together do not both
        // apply a step.
        Transaction transaction(writer_);
        const int current = CurrentVersion();
        for (const Migration& migration : StoreMigrations()) {
            // At version 2, steps 1 and 2 are skipped and 3 is run. They run in the order
            // StoreMigrations lists them.
            if (migration.version <= current) continue;
            for (const std::string_view sql : migration.statements) Execute(writer_, sql);
            Statement record(writer_, "INSERT INTO schema_version (version) VALUES (?1)");
            record.Bind(1, std::int64_t{migration.version}).Run();
        }
        transaction.Commit();
    }

    // Under writeMutex_.
    bool UpdateName(const std::string& player, const std::string& name, std::int64_t changedAt) {
        // A change counts when it is later than the last one: with 200 stored, one stamped 150 or
        // 200 matches no row and the result is false. An old change that arrives late, or twice,
        // cannot undo a newer name.
        Statement update(writer_,
                         "UPDATE players SET name = ?2, name_changed = ?3 WHERE id = ?1 AND name_changed < ?3");
        update.Bind(1, player).Bind(2, name).Bind(3, changedAt).Run();
        return sqlite3_changes(writer_) == 1;
    }

    static std::optional<StoredVerdict> ReadVerdict(sqlite3* db, const std::string& runId) {
        Statement select(db,
                         "SELECT run_id, player, content_id, accepted, score, reason, result, received FROM runs "
                         "WHERE run_id = ?1");
        select.Bind(1, runId);
        if (!select.Step()) return std::nullopt;
        StoredVerdict verdict;
        verdict.runId = select.Text(0);
        verdict.player = select.Text(1);
        verdict.contentId = select.Text(2);
        verdict.accepted = select.Int(3) != 0;
        verdict.score = static_cast<int>(select.Int(4));
        verdict.reason = select.Text(5);
        verdict.result = select.Text(6);
        verdict.receivedAt = select.Int(7);
        // The place of the player's best score on the song, not of this run: a run below the
        // player's best shows the best one's place.
        if (verdict.accepted) verdict.rank = RankOf(db, verdict.contentId, verdict.player);
        return verdict;
    }

    static int RankOf(sqlite3* db, const std::string& contentId, const std::string& player) {
        Statement own(db, "SELECT score, achieved FROM best WHERE content_id = ?1 AND player = ?2");
        own.Bind(1, contentId).Bind(2, player);
        // Places start at 1, so 0 is free to mean that there is no entry.
        if (!own.Step()) return 0;
        Statement ahead(db, kRankSql);
        ahead.Bind(1, contentId).Bind(2, own.Int(0)).Bind(3, own.Int(1)).Bind(4, player);
        return ahead.Step() ? static_cast<int>(ahead.Int(0)) + 1 : 0;
    }

    static std::vector<BoardEntry> Board(sqlite3* db, const std::string& contentId, int offset, int limit) {
        // The left join keeps entries whose player has no row or no name, with an empty name.
        Statement select(db,
                         "SELECT b.player, COALESCE(p.name, ''), b.score, b.run_id, b.achieved FROM best b "
                         "LEFT JOIN players p ON p.id = b.player WHERE b.content_id = ?1 "
                         "ORDER BY b.score DESC, b.achieved, b.player LIMIT ?2 OFFSET ?3");
        select.Bind(1, contentId).Bind(2, std::int64_t{limit}).Bind(3, std::int64_t{offset});
        std::vector<BoardEntry> entries;
        // Counted up before each row, so offset 14 numbers the first row 15. Ties still get places
        // of their own, as the player id settles the order.
        int rank = offset;
        while (select.Step()) {
            entries.push_back({++rank, select.Text(0), select.Text(1), static_cast<int>(select.Int(2)), select.Text(3),
                               select.Int(4)});
        }
        return entries;
    }

    std::filesystem::path file_;
    // Guards writer_ and the statements on it. It cannot be locked twice by one thread, so helpers
    // called under it, such as UpdateName and CurrentVersion, do not take it.
    std::mutex writeMutex_;
    sqlite3* writer_ = nullptr;
    // Apart from writeMutex_, so that borrowing a connection does not wait for a write.
    std::mutex readersMutex_;
    std::vector<sqlite3*> readers_;
};

}  // namespace

// The file is open and its schema current when this returns; otherwise StoreError is thrown.
std::unique_ptr<RunStore> OpenSqliteRunStore(const std::filesystem::path& file) {
    return std::make_unique<SqliteRunStore>(file);
}

}  // namespace starhop
