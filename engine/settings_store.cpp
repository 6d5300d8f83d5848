/*
 * Keeps settings in a map in memory, from which reads are answered, and saves changes to an SQLite
 * file. A change enters the map first and is then written at once by the caller or left in
 * waiting_ for a background thread; a refused write also goes to waiting_ and is retried later.
 * SetAll is the exception: it changes the map only after its transaction has committed.
 * behindMutex_ guards the waiting changes and retry state, dbMutex_ the connection, its statements
 * and lastError_, and the two are not held together. The map has no lock of its own and the writer
 * thread does not touch it.
 */
#include "engine/settings_store.h"

#include <sqlite3.h>

#include <cmath>
#include <system_error>
#include <utility>

#include "engine/log.h"

namespace engine {
namespace {

// Codes that say the file's content is not a store we can read, as opposed to a file we cannot
// reach (permissions, full disk, a lock held elsewhere): only those move the file aside.
bool IsUnreadableContent(int code) {
    // The low byte of an extended code is its primary code: 267 & 0xff = 11, which is
    // SQLITE_CORRUPT. SQLITE_ERROR counts as content too, since a settings table with other
    // columns fails that way.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

// Appends to the file name itself, where the / operator would start a new path component.
std::filesystem::path WithSuffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += std::string(suffix);
    return result;
}

// Moves the store file and its WAL/SHM companions to "<name>.corrupt-<n>" (first free n).
bool MoveAside(const std::filesystem::path& path, std::filesystem::path* movedTo, std::string* error) {
    std::error_code ec;
    for (int n = 1; n < 10000; ++n) {
        const std::filesystem::path target = WithSuffix(path, ".corrupt-" + std::to_string(n));
        // A leftover "-wal" also makes the number taken, or the rename of the companion below
        // could replace it.
        if (std::filesystem::exists(target, ec) || std::filesystem::exists(WithSuffix(target, "-wal"), ec)) {
            continue;
        }
        // The main file goes first, so a failure here leaves everything in its old place.
        std::filesystem::rename(path, target, ec);
        if (ec) {
            *error = "cannot move " + path.string() + " aside to " + target.string() + ": " + ec.message();
            return false;
        }
        // The WAL can hold committed changes that are not in the main file yet, and SQLite finds
        // it by name, so it has to follow the store to the new name.
        for (const char* companion : {"-wal", "-shm"}) {
            const std::filesystem::path from = WithSuffix(path, companion);
            if (std::filesystem::exists(from, ec)) {
                std::filesystem::rename(from, WithSuffix(target, companion), ec);
            }
        }
        *movedTo = target;
        return true;
    }
    *error = "no free name to move " + path.string() + " aside";
    return false;
}

// An SQLite file address that opens `path` as it stands, without locks or a journal: the last
// way to read a store whose folder cannot be written to at all.
std::string ImmutableUri(const std::filesystem::path& path) {
    std::string uri = "file:";
    for (const char symbol : path.string()) {
        // Unsigned, because a negative char would give a negative index into kHex below.
        const auto c = static_cast<unsigned char>(symbol);
        // In a file address '?' starts the parameters, '#' the fragment and '%' an escape. A space
        // (0x20) becomes "%20", and the two UTF-8 bytes C3 A9 become "%C3%A9".
        if (c == '?' || c == '#' || c == '%' || c < 0x21 || c > 0x7e) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        } else {
            uri += symbol;
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

SettingsStore::~SettingsStore() { Close(); }

// SQLite keeps the message of the latest call on the connection, so this has to run before another
// call replaces it.
std::string SettingsStore::SqlError(std::string_view what) const {
    std::string text = "settings store " + path_.string() + ": ";
    text += what;
    if (db_ != nullptr) {
        text += ": ";
        text += sqlite3_errmsg(db_);
    }
    return text;
}

// Finalizing a null statement does nothing, so this also serves a connection that failed before
// all three were prepared.
void SettingsStore::FinalizeStatements() {
    for (sqlite3_stmt** statement : {&upsert_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
}

void SettingsStore::Disconnect() {
    // Statements go first: with one still open, sqlite3_close_v2 would put off the real closing.
    FinalizeStatements();
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    connected_.store(false);
}

void SettingsStore::Close() {
    // The writer thread has to end first: it gives the waiting changes one last try, and what is
    // left afterwards is truly lost.
    StopWriterBehind();
    {
        std::lock_guard lock(behindMutex_);
        // A waiting deletion of all keys counts as one change, so with two keys set after it the
        // log says 3.
        std::size_t lost = waiting_.byKey.size() + (waiting_.deleteAll ? 1 : 0);
        if (lost > 0 && !path_.empty()) {
            LogError("settings store " + path_.string() + ": " + std::to_string(lost) +
                     " change(s) could not be saved before closing");
        }
        // The retry state is cleared with the changes, so a store opened next does not inherit a
        // refusal.
        waiting_ = Changes{};
        retryPending_ = false;
        failureReported_ = false;
        unsaved_.store(false);
    }
    {
        std::lock_guard db(dbMutex_);
        Disconnect();
    }
    values_.clear();
}

// Ends in one of three ways: the file opens, a damaged file is moved aside and a fresh one opened,
// or the file cannot be reached and its values are at most read. False still leaves a working
// store in memory, and path_ stays set so that Reconnect can try again.
bool SettingsStore::Open(const std::filesystem::path& path, std::string* error) {
    Close();
    path_ = path;
    std::string message;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        message = "settings store " + path.string() + ": cannot create folder: " + ec.message();
    } else {
        // Held through the move and the second try, as OpenFile and Disconnect require it for db_
        // and the statements.
        std::lock_guard db(dbMutex_);
        bool unreadable = false;
        if (OpenFile(&message, &unreadable, true)) return Connected();
        // The failed open may have left a handle or loaded values behind; both go before the file
        // is moved or read another way.
        Disconnect();
        values_.clear();
        if (unreadable) {
            LogError(message + "; moving the file aside");
            std::filesystem::path movedTo;
            if (MoveAside(path, &movedTo, &message)) {
                LogError("settings store " + path.string() + " moved aside to " + movedTo.string() +
                         "; starting a fresh store");
                if (OpenFile(&message, &unreadable, true)) return Connected();
                Disconnect();
                values_.clear();
            }
        } else {
            LoadReadOnly();
        }
    }
    message += "; changes are kept in memory and saving is tried again later";
    LogError(message);
    if (error != nullptr) *error = message;
    return false;
}

void SettingsStore::LoadReadOnly() {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path_, ec)) return;
    // The first try is an ordinary read-only open, the second an immutable one. A store without
    // any values goes through both.
    for (int attempt = 0; attempt < 2 && values_.empty(); ++attempt) {
        const std::string address = attempt == 0 ? path_.string() : ImmutableUri(path_);
        const int flags = SQLITE_OPEN_READONLY | (attempt == 0 ? 0 : SQLITE_OPEN_URI);
        if (sqlite3_open_v2(address.c_str(), &db_, flags, nullptr) == SQLITE_OK) {
            std::string ignored;
            int code = SQLITE_OK;
            if (LoadAll(&ignored, &code)) {
                LogWarning("settings store " + path_.string() + ": opened for reading only");
            }
        }
        // The connection is closed even after a good read. With db_ null and connected_ false,
        // later changes wait for Reconnect to open the file for writing.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

// Needs dbMutex_ held. On failure the handle and some statements may remain, so the caller follows
// with Disconnect. `unreadable` tells damaged content from a file that is out of reach; `load` is
// false on reconnecting, because the map is then newer than the file.
bool SettingsStore::OpenFile(std::string* error, bool* unreadable, bool load) {
    *unreadable = false;
    // SQLite usually gives a handle even when opening fails; the error text is read from it and
    // Disconnect closes it.
    int code = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        *error = SqlError("cannot open");
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Waits up to 2000 ms for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(db_, 2000);

    // journal_mode answers with the mode now in force; anything but "wal" means no WAL.
    sqlite3_stmt* statement = nullptr;
    // Opening does not read the file yet, so one that is no database is first noticed around here.
    code = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &statement, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(statement);
    // The column text belongs to the statement, so it is compared before the statement is
    // finalized.
    const bool wal = code == SQLITE_ROW &&
                     std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == "wal";
    sqlite3_finalize(statement);
    // A row naming another mode means SQLite could work with the file, so that case does not count
    // as unreadable.
    if (!wal) {
        *unreadable = code != SQLITE_ROW && IsUnreadableContent(code);
        *error = SqlError("cannot switch to WAL journal");
        return false;
    }

    // The value column has no type, so SQLite keeps integers, reals and texts as they were bound.
    // LoadAll picks the value's type from that, and the getters depend on it.
    code = sqlite3_exec(db_,
                        "PRAGMA synchronous=FULL;"
                        "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value);",
                        nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        *unreadable = IsUnreadableContent(code);
        *error = SqlError("cannot prepare the settings table");
        return false;
    }

    code = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &statement, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(statement);
    // Copied into a string because finalizing the statement frees the column text. A sound file
    // gives the single row "ok"; otherwise the first row names a problem.
    std::string verdict = code == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) : "";
    sqlite3_finalize(statement);
    // A row with other text is itself proof of damage; without a row the result code has to
    // decide.
    if (verdict != "ok") {
        *unreadable = code == SQLITE_ROW || IsUnreadableContent(code);
        *error = code == SQLITE_ROW ? "settings store " + path_.string() + ": damaged: " + verdict
                                    : SqlError("integrity check failed");
        return false;
    }

    int loadCode = SQLITE_OK;
    if (load && !LoadAll(error, &loadCode)) {
        // Only damaged content moves the file aside; a passing lock or lack of memory does not.
        *unreadable = IsUnreadableContent(loadCode);
        return false;
    }

    // Setting a key twice leaves one row: on a conflict the row's value is replaced by the one
    // just offered.
    const char* upsertSql =
        "INSERT INTO settings(key, value) VALUES(?1, ?2) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
    // Kept for the life of the connection, which the persistent flag tells SQLite. If a later one
    // fails, Disconnect finalizes those already prepared.
    if (sqlite3_prepare_v3(db_, upsertSql, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, "DELETE FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &delete_,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, "DELETE FROM settings", -1, SQLITE_PREPARE_PERSISTENT, &deleteAll_, nullptr) !=
            SQLITE_OK) {
        *error = SqlError("cannot prepare statements");
        return false;
    }
    return true;
}

// Fills values_ from the table, all or nothing: an error midway empties the map again, so a partly
// read store is not taken for the whole.
bool SettingsStore::LoadAll(std::string* error, int* failureCode) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &statement, nullptr);
    if (code != SQLITE_OK) {
        *failureCode = code;
        *error = SqlError("cannot read");
        return false;
    }
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // The length comes from SQLite and not from a closing zero, so a key with a zero byte
        // inside stays whole.
        std::string key(keyText, static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        switch (sqlite3_column_type(statement, 1)) {
            case SQLITE_INTEGER: values_[std::move(key)] = Value(sqlite3_column_int64(statement, 1)); break;
            case SQLITE_FLOAT: values_[std::move(key)] = Value(sqlite3_column_double(statement, 1)); break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
                values_[std::move(key)] =
                    Value(std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 1))));
                break;
            }
            // NULL and blob values end up here and are skipped. The key can still be printed
            // because only the other cases move it.
            default: LogWarning("settings store " + path_.string() + ": key \"" + key + "\" has no usable value");
        }
    }
    sqlite3_finalize(statement);
    // The loop also stops on an error, so only SQLITE_DONE shows that every row was seen.
    if (code != SQLITE_DONE) {
        values_.clear();
        *failureCode = code;
        *error = SqlError("cannot read");
        return false;
    }
    return true;
}

// The pointer leads into the map, so use it before the next change to the settings.
const SettingsStore::Value* SettingsStore::Find(std::string_view key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? nullptr : &found->second;
}

// Types are not converted: a key last set with SetFloat gives the default here. SetInt stores from
// an int, so its values fit the cast.
int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    const Value* value = Find(key);
    const auto* number = value != nullptr ? std::get_if<std::int64_t>(value) : nullptr;
    return number != nullptr ? static_cast<int>(*number) : defaultValue;
}

// A number saved with SetInt gives the default. Floats are stored as doubles, which hold each
// float exactly, so the cast gives back the value that was set.
float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    const Value* value = Find(key);
    const auto* number = value != nullptr ? std::get_if<double>(value) : nullptr;
    return number != nullptr ? static_cast<float>(*number) : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* value = Find(key);
    const auto* text = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    return text != nullptr ? *text : std::string(defaultValue);
}

// True whatever the type, so a getter of another type can still answer with its default.
bool SettingsStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

// Runs a bound statement that returns no rows. Needs dbMutex_ held, for the statement and for
// lastError_.
bool SettingsStore::Run(sqlite3_stmt* statement, const std::string& what) {
    const int code = sqlite3_step(statement);
    // Reset on failure as well, so the statement can be bound again; clearing the bindings lets go
    // of pointers into the caller's text.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (code == SQLITE_DONE) return true;
    lastError_ = SqlError(what);
    return false;
}

bool SettingsStore::Upsert(std::string_view key, const Value& value) {
    // SQLITE_STATIC means SQLite makes no copy. That holds because Run steps the statement and
    // clears the bindings before key and value can go away.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        sqlite3_bind_int64(upsert_, 2, *number);
    } else if (const auto* real = std::get_if<double>(&value)) {
        sqlite3_bind_double(upsert_, 2, *real);
    } else {
        const auto& text = std::get<std::string>(value);
        sqlite3_bind_text(upsert_, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    }
    return Run(upsert_, "cannot write \"" + std::string(key) + "\"");
}

// Deleting a key that has no row also counts as success.
bool SettingsStore::Remove(std::string_view key) {
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return Run(delete_, "cannot delete \"" + std::string(key) + "\"");
}

// Returns at once while a connection exists. Otherwise it opens the file again, so each batch
// retried after a failed open makes a new attempt.
bool SettingsStore::Reconnect() {
    if (db_ != nullptr) return true;
    if (path_.empty()) return false;
    std::error_code ec;
    if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
    bool unreadable = false;
    // The in-memory copy already holds what the game sees; only the changes are written.
    if (!ec && OpenFile(&lastError_, &unreadable, false)) {
        connected_.store(true);
        return true;
    }
    if (ec) lastError_ = "settings store " + path_.string() + ": cannot create folder: " + ec.message();
    // Leaves db_ null again; a half-opened connection would make the next call return true at the
    // top.
    Disconnect();
    return false;
}

// Writes a batch whole or not at all and leaves the reason in lastError_ on failure. Needs
// dbMutex_ held.
bool SettingsStore::WriteChanges(const Changes& changes) {
    if (!Reconnect()) return false;
    // One transaction a batch: one sync to disk however many changes came together.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        lastError_ = SqlError("cannot start writing");
        return false;
    }
    // The deletion comes first because the keys in the same batch were set after it and have to
    // survive it.
    bool ok = !changes.deleteAll || Run(deleteAll_, "cannot delete all keys");
    for (auto it = changes.byKey.begin(); ok && it != changes.byKey.end(); ++it) {
        // A change without a value is a deletion of that key.
        ok = it->second ? Upsert(it->first, *it->second) : Remove(it->first);
    }
    if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        lastError_ = SqlError("cannot commit");
        ok = false;
    }
    // Without this the transaction could stay open and the next BEGIN would fail. lastError_ was
    // filled before, so it keeps the first cause.
    if (!ok) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

// Changes the copy in memory alone; a change without a value erases the key, and erasing a missing
// key does nothing.
void SettingsStore::Remember(std::string_view key, const Change& change) {
    const auto found = values_.find(key);
    if (!change) {
        if (found != values_.end()) values_.erase(found);
    } else if (found != values_.end()) {
        found->second = *change;
    } else {
        values_.emplace(std::string(key), *change);
    }
}

bool SettingsStore::Connected() {
    connected_.store(true);
    return true;
}

// Saves the settings together or changes nothing, neither in the file nor in memory. Unlike
// WriteThrough, a refused batch is not kept for a retry.
bool SettingsStore::SetAll(const std::vector<Setting>& settings) {
    if (settings.empty()) return true;
    const std::string what = "settings store " + path_.string() + ": a batch of " + std::to_string(settings.size()) +
                             " changes (\"" + settings.front().key + "\", ...)";
    if (path_.empty()) {
        // With an empty path `what` begins "settings store : ", so cutting just past the first ":
        // " leaves "a batch of 3 changes (...".
        LogError("settings store: " + what.substr(what.find(": ") + 2) + " while no store is open");
        return false;
    }
    WaitForWritesBehind();  // nothing older is in flight once this returns
    Changes batch;
    for (const Setting& setting : settings) {
        const auto* number = std::get_if<int>(&setting.value);
        // If a key is listed twice the later entry wins: 1 and then 2 saves 2.
        batch.byKey.insert_or_assign(
            setting.key,
            Change(number != nullptr ? Value(std::int64_t{*number}) : Value(std::get<std::string>(setting.value))));
    }
    {
        // A disk that refuses lately holds changes in memory only; a batch must not be one of them.
        std::lock_guard lock(behindMutex_);
        if (retryPending_ || !connected_.load()) {
            LogError(what + " not made: the disk refuses writes");
            return false;
        }
    }
    bool ok = false;
    std::string error;
    {
        std::lock_guard db(dbMutex_);
        ok = WriteChanges(batch);
        // Copied while the lock is held, as the writer thread may overwrite lastError_ afterwards.
        if (!ok) error = lastError_;
    }
    if (!ok) {
        LogError(error + "; " + what + " not made");
        return false;
    }
    // The map follows only after the commit, so readers do not see values that the file refused.
    for (const auto& [key, change] : batch.byKey) Remember(key, change);
    return true;
}

// Needs behindMutex_ held. Sets the next try one interval from now and logs the first failure of a
// row; a successful batch in the writer thread lets the next one be logged again.
void SettingsStore::MarkFailed(std::string_view what) {
    // The writer thread may sleep until something waits; now it has to wait for the retry time.
    behindWake_.notify_one();
    retryPending_ = true;
    retryAt_ = std::chrono::steady_clock::now() + retryInterval_;
    unsaved_.store(true);
    if (failureReported_) return;
    failureReported_ = true;
    LogError(std::string(what) + "; keeping changes in memory and trying again every " +
             std::to_string(retryInterval_.count()) + " ms");
}

// Puts a refused batch back under whatever was set while it was being written. Needs behindMutex_
// held.
void SettingsStore::Requeue(Changes&& failed) {
    // A deletion of every key handed over meanwhile makes the older changes moot.
    if (waiting_.deleteAll) return;
    waiting_.deleteAll = failed.deleteAll;
    // try_emplace keeps the newer entry: if the failed batch had a key at 3 and 5 is waiting now,
    // 5 stays.
    for (auto& [key, change] : failed.byKey) waiting_.byKey.try_emplace(key, std::move(change));
}

// The caller holds behindMutex_, so the new thread waits for it before looking at the list. The
// stop flag is cleared because StopWriterBehind leaves it set.
void SettingsStore::StartWriterLocked() {
    if (behindThread_.joinable()) return;
    behindStop_ = false;
    behindThread_ = std::thread([this] { RunWriterBehind(); });
}

// Returns true once the change is in the file. False still leaves it in memory and, if a store is
// named, in the list for the next try.
bool SettingsStore::WriteThrough(std::string_view key, Change change) {
    Remember(key, change);
    if (path_.empty()) return false;  // no store: the copy in memory is all there is
    WaitForWritesBehind();            // an older value in flight must not land after this one
    {
        std::lock_guard lock(behindMutex_);
        if (retryPending_ || !connected_.load()) {
            // The disk refused lately: join the changes that wait for the next try.
            waiting_.byKey.insert_or_assign(std::string(key), std::move(change));
            if (!retryPending_) MarkFailed("settings store " + path_.string() + ": not open for writing");
            StartWriterLocked();
            return false;
        }
        // An older change to this key left in the list would be written later and undo this one.
        const auto older = waiting_.byKey.find(key);
        if (older != waiting_.byKey.end()) waiting_.byKey.erase(older);
    }
    bool ok = false;
    std::string error;
    {
        std::lock_guard db(dbMutex_);
        // No value means the key is deleted.
        ok = change ? Upsert(key, *change) : Remove(key);
        if (!ok) error = lastError_;
    }
    if (ok) return true;
    std::lock_guard lock(behindMutex_);
    // The value goes back in the list before the thread is started, so the thread finds work to
    // retry.
    waiting_.byKey.insert_or_assign(std::string(key), std::move(change));
    MarkFailed(error);
    StartWriterLocked();
    return false;
}

bool SettingsStore::SetInt(std::string_view key, int value) { return WriteThrough(key, Value(std::int64_t{value})); }

bool SettingsStore::SetFloat(std::string_view key, float value) {
    // SQLite keeps NaN as NULL, which would read back as a missing key.
    if (std::isnan(value)) {
        LogError("settings store " + path_.string() + ": refusing NaN for \"" + std::string(key) + "\"");
        // Returns before the map is touched, so the earlier value remains.
        return false;
    }
    return WriteThrough(key, Value(double{value}));
}

bool SettingsStore::SetString(std::string_view key, std::string_view value) {
    return WriteThrough(key, Value(std::string(value)));
}

bool SettingsStore::DeleteKey(std::string_view key) { return WriteThrough(key, std::nullopt); }

// The map is emptied whatever the disk answers; the result tells whether the file was emptied too.
bool SettingsStore::DeleteAll() {
    values_.clear();
    if (path_.empty()) return false;
    WaitForWritesBehind();
    {
        std::lock_guard lock(behindMutex_);
        // Changes to single keys made before this call no longer matter, also when the deletion
        // itself has to wait.
        waiting_.byKey.clear();
        if (retryPending_ || !connected_.load()) {
            waiting_.deleteAll = true;
            if (!retryPending_) MarkFailed("settings store " + path_.string() + ": not open for writing");
            StartWriterLocked();
            return false;
        }
    }
    std::string error;
    {
        std::lock_guard db(dbMutex_);
        if (Run(deleteAll_, "cannot delete all keys")) return true;
        error = lastError_;
    }
    std::lock_guard lock(behindMutex_);
    // Remembered for the retry, where WriteChanges carries it out ahead of any keys set from now
    // on.
    waiting_.deleteAll = true;
    MarkFailed(error);
    StartWriterLocked();
    return false;
}

// True means the value was accepted, not that it is in the file; without a store it is kept in
// memory only. Setting one key to 1, 2 and 3 before the thread gets to it writes just 3.
bool SettingsStore::WriteBehind(std::string_view key, Value value) {
    Remember(key, value);
    if (path_.empty()) return true;
    bool wake = false;
    {
        std::lock_guard lock(behindMutex_);
        StartWriterLocked();
        // Decided before the insert: the thread sleeps without a time limit only on an empty list,
        // and during a retry pause it should sleep on until its time.
        wake = !retryPending_ && waiting_.empty();
        waiting_.byKey.insert_or_assign(std::string(key), Change(std::move(value)));
    }
    if (wake) behindWake_.notify_one();
    return true;
}

bool SettingsStore::SetIntBehind(std::string_view key, int value) {
    return WriteBehind(key, Value(std::int64_t{value}));
}

bool SettingsStore::SetFloatBehind(std::string_view key, float value) {
    if (std::isnan(value)) {
        LogError("settings store " + path_.string() + ": refusing NaN for \"" + std::string(key) + "\"");
        return false;
    }
    return WriteBehind(key, Value(double{value}));
}

void SettingsStore::SetRetryInterval(std::chrono::milliseconds interval) {
    {
        std::lock_guard lock(behindMutex_);
        retryInterval_ = interval;
        // The running pause starts over with the new length, so a shorter interval takes effect at
        // once.
        if (retryPending_) retryAt_ = std::chrono::steady_clock::now() + interval;
    }
    // Wakes a thread that still sleeps towards the old time, so it reads the new one.
    behindWake_.notify_one();
}

std::chrono::milliseconds SettingsStore::RetryInterval() const {
    std::lock_guard lock(behindMutex_);
    return retryInterval_;
}

// The writer thread: sleeps until changes wait and any retry pause is over, takes the whole list,
// writes it as one batch and records the outcome. Once asked to stop it skips the pause and ends
// after at most one more batch.
void SettingsStore::RunWriterBehind() {
    std::unique_lock lock(behindMutex_);
    for (;;) {
        if (!behindStop_) {
            if (waiting_.empty()) {
                behindWake_.wait(lock, [this] { return behindStop_ || !waiting_.empty(); });
                continue;
            }
            if (retryPending_ && std::chrono::steady_clock::now() < retryAt_) {
                // May wake early, after a notification for instance; going round the loop checks
                // the time and the stop flag again.
                behindWake_.wait_until(lock, retryAt_);
                continue;
            }
        } else if (waiting_.empty()) {
            return;
        }
        const bool last = behindStop_;  // stopping: one more try, then the thread ends
        // Taking the list whole leaves an empty one, to which callers can add while the disk is
        // busy.
        Changes batch = std::exchange(waiting_, Changes{});
        // The list may look empty from here on, so this flag tells WaitForWritesBehind that its
        // changes are not written yet.
        inFlight_ = true;
        // Given up before dbMutex_ is taken, so settings can be queued during a slow write.
        lock.unlock();
        bool ok = false;
        std::string error;
        {
            std::lock_guard db(dbMutex_);
            ok = WriteChanges(batch);
            if (!ok) error = lastError_;
        }
        lock.lock();
        inFlight_ = false;
        if (ok) {
            if (retryPending_) {
                LogInfo("settings store " + path_.string() + ": the changes kept in memory are saved again");
            }
            retryPending_ = false;
            failureReported_ = false;
            unsaved_.store(false);
        } else {
            Requeue(std::move(batch));
            MarkFailed(error);
        }
        behindDone_.notify_all();
        // Ends even if the last batch failed; it is back in waiting_, where Close counts it as
        // lost.
        if (last) return;
    }
}

// Returns when no writer thread exists, or when no batch is in flight and the list is empty or
// held for a retry. It takes behindMutex_ itself, so a caller must not hold it.
void SettingsStore::WaitForWritesBehind() {
    std::unique_lock lock(behindMutex_);
    // Changes held back after a refusal wait for their retry; they do not hold the caller.
    behindDone_.wait(lock,
                     [&] { return !behindThread_.joinable() || (!inFlight_ && (waiting_.empty() || retryPending_)); });
}

void SettingsStore::StopWriterBehind() {
    {
        std::lock_guard lock(behindMutex_);
        if (!behindThread_.joinable()) return;
        // Set under the lock, so the thread cannot miss it between checking the flag and falling
        // asleep.
        behindStop_ = true;
    }
    behindWake_.notify_one();
    // Joined without the lock, which the thread needs to finish. Afterwards it is no longer
    // joinable, so StartWriterLocked can start another.
    behindThread_.join();  // what waits is tried once more before the thread ends
    behindDone_.notify_all();
}

}  // namespace engine
