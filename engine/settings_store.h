#pragma once
// A persistent key-value settings store over SQLite. Every write is committed to disk (WAL,
// synchronous FULL) before it returns, so a process killed at any moment keeps every write that
// returned. Reads come from an in-memory copy loaded at Open(), so a read in a frame costs no I/O.
// Writes "behind" change the copy at once and are committed by a thread of the store's own a
// moment later (well within the next frame), so a frame never waits for the disk.
//
// The in-memory copy is what the game sees: a change is kept there even when the disk refuses it
// (a full or read-only folder, a store that could not open at all). Such a change waits for the
// store's thread, which tries again every RetryInterval() until it lands, so nothing changed
// while the program runs is lost while there is a moment the disk takes it. A store that opens
// only for reading still loads what it holds.
//
// Type rule: a key holds one value of one kind (integer, float or text). Setting a key replaces
// its value whatever its kind was; reading a key as another kind than it holds returns the
// default (GetInt of a key holding a float or a text gives the default, and so on).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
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
    // Returns false with `error` set (and logged) when no store can be opened for writing; what
    // can still be read is loaded, changes are kept in memory and writing is tried again later.
    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    // Tries once more to write what is not on disk yet, then forgets everything.
    void Close();
    // Open for writing: changes reach the disk.
    [[nodiscard]] bool IsOpen() const { return connected_.load(); }
    [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

    [[nodiscard]] int GetInt(std::string_view key, int defaultValue = 0) const;
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0F) const;
    [[nodiscard]] std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    [[nodiscard]] bool HasKey(std::string_view key) const;

    // Every change is read back at once. Writes return true once committed; when the disk
    // refuses, they log an error (the first time), keep the change for a later try and return
    // false.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    // One setting of a batch: a key and its new integer or text.
    struct Setting {
        std::string key;
        std::variant<int, std::string> value;
    };
    // Commits every change in one transaction: after a crash at any moment the store holds all of
    // them or none. False (logged) when the batch cannot be committed; then nothing has changed,
    // on disk or in memory.
    bool SetAll(const std::vector<Setting>& settings);

    // Set at once for reads, committed on the store's writer thread; false (logged) when the
    // value is refused (NaN). A write failure there keeps the change for a later try.
    bool SetIntBehind(std::string_view key, int value);
    bool SetFloatBehind(std::string_view key, float value);
    // Blocks until every change handed over so far has been tried on disk once.
    void WaitForWritesBehind();

    // Some change could not be written and is held in memory only. Any thread may ask.
    [[nodiscard]] bool HasUnsavedChanges() const { return unsaved_.load(); }
    // How long the store's thread waits before trying unsaved changes again (default 5 s).
    void SetRetryInterval(std::chrono::milliseconds interval);
    [[nodiscard]] std::chrono::milliseconds RetryInterval() const;

private:
    using Value = std::variant<std::int64_t, double, std::string>;
    // A value to write, or none for a deletion.
    using Change = std::optional<Value>;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    using ChangeMap = std::unordered_map<std::string, Change, KeyHash, std::equal_to<>>;
    // What waits for the disk: a deletion of every key first, then the changes by key.
    struct Changes {
        bool deleteAll = false;
        ChangeMap byKey;
        [[nodiscard]] bool empty() const { return !deleteAll && byKey.empty(); }
    };

    // The caller holds dbMutex_ for these.
    // `load` reads every key into the in-memory copy.
    bool OpenFile(std::string* error, bool* unreadable, bool load);
    bool LoadAll(std::string* error, int* failureCode);
    // Reads what a store that cannot be written still holds into the in-memory copy.
    void LoadReadOnly();
    bool Upsert(std::string_view key, const Value& value);
    bool Remove(std::string_view key);
    bool WriteChanges(const Changes& changes);
    bool Reconnect();
    bool Connected();
    void Disconnect();
    // Steps a prepared change and readies it for the next use; logs `what` on failure.
    bool Run(sqlite3_stmt* statement, const std::string& what);
    void FinalizeStatements();
    [[nodiscard]] std::string SqlError(std::string_view what) const;

    void Remember(std::string_view key, const Change& change);
    // Writes one change now; on failure hands it to the writer thread to try again.
    bool WriteThrough(std::string_view key, Change change);
    bool WriteBehind(std::string_view key, Value value);
    // Puts changes back in the waiting set unless a newer change of the key came meanwhile;
    // the caller holds behindMutex_.
    void Requeue(Changes&& failed);
    void MarkFailed(std::string_view what);
    void StartWriterLocked();
    void RunWriterBehind();
    void StopWriterBehind();
    [[nodiscard]] const Value* Find(std::string_view key) const;

    std::filesystem::path path_;
    std::string lastError_;  // guarded by dbMutex_
    std::atomic<bool> connected_{false};
    std::atomic<bool> unsaved_{false};
    bool failureReported_ = false;  // guarded by behindMutex_: one error line until writes land again
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;  // the main thread's

    std::mutex dbMutex_;  // the connection and its statements, shared with the writer thread
    mutable std::mutex behindMutex_;
    std::condition_variable behindWake_;
    std::condition_variable behindDone_;
    Changes waiting_;            // handed over, not tried yet, or tried and refused
    bool retryPending_ = false;  // waiting_ holds refused changes: try after retryInterval_
    std::chrono::milliseconds retryInterval_{5000};
    std::chrono::steady_clock::time_point retryAt_;
    bool inFlight_ = false;  // the writer thread is trying a batch
    bool behindStop_ = false;
    std::thread behindThread_;
};

}  // namespace engine
