#include "engine/settings_store.h"

#include <sqlite3.h>

#include <cmath>
#include <system_error>

#include "engine/log.h"

namespace engine {
namespace {

// Codes that say the file's content is not a store we can read, as opposed to a file we cannot
// reach (permissions, full disk, a lock held elsewhere): only those move the file aside.
bool IsUnreadableContent(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR;
}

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
        if (std::filesystem::exists(target, ec) || std::filesystem::exists(WithSuffix(target, "-wal"), ec)) {
            continue;
        }
        std::filesystem::rename(path, target, ec);
        if (ec) {
            *error = "cannot move " + path.string() + " aside to " + target.string() + ": " + ec.message();
            return false;
        }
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

}  // namespace

SettingsStore::~SettingsStore() { Close(); }

std::string SettingsStore::SqlError(std::string_view what) const {
    std::string text = "settings store " + path_.string() + ": ";
    text += what;
    if (db_ != nullptr) {
        text += ": ";
        text += sqlite3_errmsg(db_);
    }
    return text;
}

void SettingsStore::FinalizeStatements() {
    for (sqlite3_stmt** statement : {&upsert_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
}

void SettingsStore::Close() {
    StopWriterBehind();
    FinalizeStatements();
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    values_.clear();
}

bool SettingsStore::Open(const std::filesystem::path& path, std::string* error) {
    Close();
    path_ = path;
    std::string message;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        message = "settings store " + path.string() + ": cannot create folder: " + ec.message();
    } else {
        bool unreadable = false;
        if (OpenFile(&message, &unreadable)) return true;
        Close();
        if (unreadable) {
            LogError(message + "; moving the file aside");
            std::filesystem::path movedTo;
            if (MoveAside(path, &movedTo, &message)) {
                LogError("settings store " + path.string() + " moved aside to " + movedTo.string() +
                         "; starting a fresh store");
                if (OpenFile(&message, &unreadable)) return true;
                Close();
            }
        }
    }
    LogError(message);
    if (error != nullptr) *error = message;
    return false;
}

bool SettingsStore::OpenFile(std::string* error, bool* unreadable) {
    *unreadable = false;
    int code = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        *error = SqlError("cannot open");
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);

    // journal_mode answers with the mode now in force; anything but "wal" means no WAL.
    sqlite3_stmt* statement = nullptr;
    code = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &statement, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(statement);
    const bool wal = code == SQLITE_ROW &&
                     std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == "wal";
    sqlite3_finalize(statement);
    if (!wal) {
        *unreadable = code != SQLITE_ROW && IsUnreadableContent(code);
        *error = SqlError("cannot switch to WAL journal");
        return false;
    }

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
    std::string verdict = code == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) : "";
    sqlite3_finalize(statement);
    if (verdict != "ok") {
        *unreadable = code == SQLITE_ROW || IsUnreadableContent(code);
        *error = code == SQLITE_ROW ? "settings store " + path_.string() + ": damaged: " + verdict
                                    : SqlError("integrity check failed");
        return false;
    }

    int loadCode = SQLITE_OK;
    if (!LoadAll(error, &loadCode)) {
        // Only damaged content moves the file aside; a passing lock or lack of memory does not.
        *unreadable = IsUnreadableContent(loadCode);
        return false;
    }

    const char* upsertSql =
        "INSERT INTO settings(key, value) VALUES(?1, ?2) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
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
            default: LogWarning("settings store " + path_.string() + ": key \"" + key + "\" has no usable value");
        }
    }
    sqlite3_finalize(statement);
    if (code != SQLITE_DONE) {
        values_.clear();
        *failureCode = code;
        *error = SqlError("cannot read");
        return false;
    }
    return true;
}

const SettingsStore::Value* SettingsStore::Find(std::string_view key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? nullptr : &found->second;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    const Value* value = Find(key);
    const auto* number = value != nullptr ? std::get_if<std::int64_t>(value) : nullptr;
    return number != nullptr ? static_cast<int>(*number) : defaultValue;
}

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

bool SettingsStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

bool SettingsStore::RequireOpen(std::string_view key) const {
    if (db_ != nullptr) return true;
    LogError("settings store: change of \"" + std::string(key) + "\" while no store is open");
    return false;
}

bool SettingsStore::Run(sqlite3_stmt* statement, const std::string& what) {
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (code == SQLITE_DONE) return true;
    LogError(SqlError(what));
    return false;
}

bool SettingsStore::Upsert(std::string_view key, const Value& value) {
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

bool SettingsStore::Write(std::string_view key, const Value& value) {
    if (!RequireOpen(key)) return false;
    WaitForWritesBehind();  // an older value handed over must not land after this one
    {
        std::lock_guard db(dbMutex_);
        if (!Upsert(key, value)) return false;
    }
    const auto found = values_.find(key);
    if (found != values_.end()) {
        found->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    return true;
}

bool SettingsStore::SetAll(const std::vector<Change>& changes) {
    if (changes.empty()) return true;
    if (!RequireOpen(changes.front().key)) return false;
    WaitForWritesBehind();
    std::vector<std::pair<std::string_view, Value>> values;
    values.reserve(changes.size());
    for (const Change& change : changes) {
        if (const auto* number = std::get_if<int>(&change.value)) {
            values.emplace_back(change.key, Value(std::int64_t{*number}));
        } else {
            values.emplace_back(change.key, Value(std::get<std::string>(change.value)));
        }
    }
    {
        std::lock_guard db(dbMutex_);
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            LogError(SqlError("cannot begin a batch of " + std::to_string(changes.size()) + " changes"));
            return false;
        }
        bool written = true;
        for (const auto& [key, value] : values) written = written && Upsert(key, value);
        if (!written || sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            if (written) LogError(SqlError("cannot commit a batch of " + std::to_string(changes.size()) + " changes"));
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    for (auto& [key, value] : values) {
        const auto found = values_.find(key);
        if (found != values_.end()) {
            found->second = std::move(value);
        } else {
            values_.emplace(std::string(key), std::move(value));
        }
    }
    return true;
}

bool SettingsStore::SetInt(std::string_view key, int value) { return Write(key, Value(std::int64_t{value})); }

bool SettingsStore::SetFloat(std::string_view key, float value) {
    // SQLite keeps NaN as NULL, which would read back as a missing key.
    if (std::isnan(value)) {
        LogError("settings store " + path_.string() + ": refusing NaN for \"" + std::string(key) + "\"");
        return false;
    }
    return Write(key, Value(double{value}));
}

bool SettingsStore::SetString(std::string_view key, std::string_view value) {
    return Write(key, Value(std::string(value)));
}

bool SettingsStore::WriteBehind(std::string_view key, Value value) {
    if (!RequireOpen(key)) return false;
    const auto found = values_.find(key);
    if (found != values_.end()) {
        found->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    bool wasIdle = false;
    {
        std::lock_guard lock(behindMutex_);
        if (!behindThread_.joinable()) {
            behindStop_ = false;
            behindThread_ = std::thread([this] { RunWriterBehind(); });
        }
        wasIdle = behindQueue_.empty();
        behindQueue_.emplace_back(std::string(key), std::move(value));
        ++behindQueued_;
    }
    if (wasIdle) behindWake_.notify_one();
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

void SettingsStore::RunWriterBehind() {
    std::vector<std::pair<std::string, Value>> batch;
    std::unique_lock lock(behindMutex_);
    for (;;) {
        behindWake_.wait(lock, [this] { return behindStop_ || !behindQueue_.empty(); });
        if (behindQueue_.empty()) return;
        batch.swap(behindQueue_);
        const std::uint64_t target = behindQueued_;
        lock.unlock();
        {
            // One transaction a batch: one sync to disk however many steps came together.
            std::lock_guard db(dbMutex_);
            const bool inTransaction = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            for (const auto& [key, value] : batch) (void)Upsert(key, value);
            if (inTransaction && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                LogError(SqlError("cannot commit settings written behind"));
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        }
        batch.clear();
        lock.lock();
        behindWritten_ = target;
        behindDone_.notify_all();
    }
}

void SettingsStore::WaitForWritesBehind() {
    std::unique_lock lock(behindMutex_);
    const std::uint64_t target = behindQueued_;
    behindDone_.wait(lock, [&] { return behindWritten_ >= target || !behindThread_.joinable(); });
}

void SettingsStore::StopWriterBehind() {
    {
        std::lock_guard lock(behindMutex_);
        if (!behindThread_.joinable()) return;
        behindStop_ = true;
    }
    behindWake_.notify_one();
    behindThread_.join();  // the queue is written before the thread ends
    behindDone_.notify_all();
}

bool SettingsStore::DeleteKey(std::string_view key) {
    if (!RequireOpen(key)) return false;
    WaitForWritesBehind();
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    {
        std::lock_guard db(dbMutex_);
        if (!Run(delete_, "cannot delete \"" + std::string(key) + "\"")) return false;
    }
    const auto found = values_.find(key);
    if (found != values_.end()) values_.erase(found);
    return true;
}

bool SettingsStore::DeleteAll() {
    if (!RequireOpen("(all keys)")) return false;
    WaitForWritesBehind();
    {
        std::lock_guard db(dbMutex_);
        if (!Run(deleteAll_, "cannot delete all keys")) return false;
    }
    values_.clear();
    return true;
}

}  // namespace engine
