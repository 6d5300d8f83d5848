#pragma once
// A persistent key-value settings store over SQLite. Every write is committed to disk (WAL,
// synchronous FULL) before it returns, so a process killed at any moment keeps every write that
// returned. Reads come from an in-memory copy loaded at Open(), so a read in a frame costs no I/O.
// Writes "behind" change the copy at once and are committed by a thread of the store's own a
// moment later (well within the next frame), so a frame never waits for the disk.
//
// Type rule: a key holds one value of one kind (integer, float or text). Setting a key replaces
// its value whatever its kind was; reading a key as another kind than it holds returns the
// default (GetInt of a key holding a float or a text gives the default, and so on).
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
public:
    SettingsStore() = default;
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens or creates the store at `path` (creating its folder). A file that is not a readable
    // store is logged, moved aside as "<name>.corrupt-<n>" and replaced by a fresh store.
    // Returns false with `error` set (and logged) when no store can be opened.
    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    void Close();
    [[nodiscard]] bool IsOpen() const { return db_ != nullptr; }
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

    [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0F) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    [[nodiscard]] bool HasKey(std::string_view key) const;

    // Writes return true once committed; on failure they log an error, leave the in-memory copy
    // as it was and return false.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    // One change of a batch: a key and its new integer or text.
    struct Change {
        std::string key;
        std::variant<int, std::string> value;
    };
    // Commits every change in one transaction: after a crash at any moment the store holds all of
    // them or none. False (logged) when the batch cannot be committed; then nothing has changed,
    // on disk or in memory.
    bool SetAll(const std::vector<Change>& changes);

    // Set at once for reads, committed on the store's writer thread; false (logged) when no
    // store is open or the value is refused. A write failure there is logged.
    bool SetIntBehind(std::string_view key, int value);
    bool SetFloatBehind(std::string_view key, float value);
    // Blocks until every write handed over so far is committed.
    void WaitForWritesBehind();

private:
    using Value = std::variant<std::int64_t, double, std::string>;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };

    bool OpenFile(std::string* error, bool* unreadable);
    bool LoadAll(std::string* error, int* failureCode);
    bool Write(std::string_view key, const Value& value);
    bool WriteBehind(std::string_view key, Value value);
    // Binds and runs the upsert; the caller holds dbMutex_.
    bool Upsert(std::string_view key, const Value& value);
    void RunWriterBehind();
    void StopWriterBehind();
    [[nodiscard]] bool RequireOpen(std::string_view key) const;
    // Steps a prepared change and readies it for the next use; logs `what` on failure.
    bool Run(sqlite3_stmt* statement, const std::string& what);
    [[nodiscard]] const Value* Find(std::string_view key) const;
    void FinalizeStatements();
    [[nodiscard]] std::string SqlError(std::string_view what) const;

    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;

    std::mutex dbMutex_;  // the connection and its statements, shared with the writer thread
    std::mutex behindMutex_;
    std::condition_variable behindWake_;
    std::condition_variable behindDone_;
    std::vector<std::pair<std::string, Value>> behindQueue_;
    std::uint64_t behindQueued_ = 0;
    std::uint64_t behindWritten_ = 0;
    bool behindStop_ = false;
    std::thread behindThread_;
};

}  // namespace engine
