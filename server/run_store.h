#pragma once
// Where the score server keeps what it accepted: players, registered songs, verdicts on runs (one
// per run id), each player's best run per song, and the verification jobs not yet done. Two
// stores speak this: SQLite (one machine, one writer) and PostgreSQL (several server processes
// sharing one database). Every call is safe from any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace starhop {

struct StoredVerdict {
    std::string runId;
    std::string player;
    std::string contentId;
    bool accepted = false;
    int score = 0;
    std::string reason;           // why it was refused; empty when accepted
    std::string result;           // the verified result line (JSON)
    std::int64_t receivedAt = 0;  // unix seconds
    int rank = 0;                 // the player's place on the song's board now; 0 when not on it
};

struct BoardEntry {
    int rank = 0;
    std::string player;
    std::string name;
    int score = 0;
    std::string runId;
    std::int64_t achievedAt = 0;
};

struct PlayerRecord {
    std::string id;
    std::string name;
    std::int64_t createdAt = 0;
    int runs = 0;  // accepted runs
    struct Best {
        std::string contentId;
        int score = 0;
        int rank = 0;
    };
    std::vector<Best> bests;
};

struct RegisteredSong {
    std::string contentId;
    std::string name;
    std::string beatTimes;
    float distanceBeat = 0;
    float seconds = 0;
    std::string registeredBy;
};

struct ClaimedJob {
    std::string runId;
    std::string submission;  // the submission's JSON as received
};

class RunStore {
public:
    virtual ~RunStore() = default;

    [[nodiscard]] virtual std::optional<StoredVerdict> FindVerdict(const std::string& runId) = 0;

    // Keeps a received run until its verdict is stored; nothing when it is already kept.
    virtual void Enqueue(const std::string& runId, const std::string& submission, std::int64_t now) = 0;
    // Takes that run's job for this process until `leaseUntil`, if no one holds it.
    [[nodiscard]] virtual std::optional<ClaimedJob> ClaimJob(const std::string& runId, std::int64_t now,
                                                             std::int64_t leaseUntil) = 0;
    // Takes the oldest job that is waiting or whose lease ran out (its server died), skipping the
    // jobs other processes hold.
    [[nodiscard]] virtual std::optional<ClaimedJob> ClaimNextJob(std::int64_t now, std::int64_t leaseUntil) = 0;
    // Hands a claimed job back unfinished (shutting down).
    virtual void ReleaseJob(const std::string& runId) = 0;
    // Stores the verdict (unless one is stored already), the player's best and name, and drops
    // the job, in one transaction; returns the stored verdict with the player's rank.
    virtual StoredVerdict Complete(const StoredVerdict& verdict, const std::string& name) = 0;

    [[nodiscard]] virtual std::vector<BoardEntry> Leaderboard(const std::string& contentId, int limit) = 0;
    // Up to `span` entries above and below the player, with the player's own.
    [[nodiscard]] virtual std::vector<BoardEntry> Around(const std::string& contentId, const std::string& player,
                                                         int span) = 0;
    [[nodiscard]] virtual std::optional<PlayerRecord> Player(const std::string& id) = 0;
    // Sets the name when `changedAt` is later than the last change; false otherwise.
    virtual bool SetName(const std::string& player, const std::string& name, std::int64_t changedAt) = 0;

    virtual void RegisterSong(const RegisteredSong& song, std::int64_t now) = 0;
    [[nodiscard]] virtual std::optional<RegisteredSong> FindSong(const std::string& contentId) = 0;
    [[nodiscard]] virtual int SongsRegisteredBy(const std::string& player) = 0;

    // The schema version the store is at after its migrations.
    [[nodiscard]] virtual int SchemaVersion() = 0;
};

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "postgresql://…" or "postgres://…" opens PostgreSQL; anything else is a SQLite file. Runs the
// schema migrations. Throws StoreError naming the database when it cannot be opened or migrated.
[[nodiscard]] std::unique_ptr<RunStore> OpenRunStore(const std::string& location);

}  // namespace starhop
