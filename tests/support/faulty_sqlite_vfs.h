/*
 * Registers a thin layer over SQLite's default file system and makes it the new default. Its table
 * is a copy of the default's with only the open and access calls replaced, so the other
 * file-system calls run the default's own functions. Each opened file is a small wrapper followed
 * by the default's handle, and its methods forward to that handle, except that a write first looks
 * at the mode. The mode and the refusal count live in the instance, which writes reach through a
 * static pointer, so only one instance may exist at a time.
 */
#pragma once
// A file system for SQLite that fails on demand: it passes everything to the default one until a
// test says the disk is full (every write refused with SQLITE_FULL) or read-only (nothing opens
// for writing, as in a folder without write access). Installed as the default while it lives, so
// code under test opens its stores through it unchanged. Root ignores file modes, so tests
// cannot make a folder read-only with chmod; this works for every user. Every store opened
// through it must be closed before it goes.
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace engine::testing {

class FaultySqliteVfs {
public:
    enum class Mode { Healthy, Full, ReadOnly };

    FaultySqliteVfs() {
        real_ = sqlite3_vfs_find(nullptr);
        if (real_ == nullptr) throw std::runtime_error("no default SQLite file system");
        vfs_ = *real_;
        // SQLite allocates this many bytes per file, so one block must hold both handles: a
        // 16-byte File before a 120-byte default handle needs 136.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.zName = "starhop-faulty";
        vfs_.pAppData = this;
        vfs_.xOpen = &Open;
        vfs_.xAccess = &Access;
        Self() = this;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FaultySqliteVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        Self() = nullptr;
    }
    // SQLite keeps the address of vfs_, and pAppData points back to this object, so it must stay
    // where it was built.
    FaultySqliteVfs(const FaultySqliteVfs&) = delete;
    FaultySqliteVfs& operator=(const FaultySqliteVfs&) = delete;

    void SetMode(Mode mode) { mode_.store(mode); }
    // Counts opens refused in ReadOnly mode as well as refused writes.
    [[nodiscard]] int RefusedWrites() const { return refused_.load(); }

private:
    // base must stay first: SQLite sees only a sqlite3_file pointer, which Real casts back to
    // File.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static FaultySqliteVfs*& Self() {
        static FaultySqliteVfs* self = nullptr;
        return self;
    }
    static Mode CurrentMode() { return Self()->mode_.load(); }
    static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

    static int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* self = static_cast<FaultySqliteVfs*>(vfs->pAppData);
        auto* wrapper = reinterpret_cast<File*>(file);
        // Zeroing leaves pMethods null, which tells SQLite after a refused open that there is
        // nothing to close.
        std::memset(wrapper, 0, sizeof(File));
        if (self->mode_.load() == Mode::ReadOnly && (flags & SQLITE_OPEN_READWRITE) != 0) {
            ++self->refused_;
            return SQLITE_CANTOPEN;
        }
        wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
        const int code = self->real_->xOpen(self->real_, name, wrapper->real, flags, outFlags);
        // A null method table means the default opened nothing. Otherwise the wrapper gets its
        // methods even when code is an error, because SQLite then still calls xClose, which must
        // reach the real handle.
        if (wrapper->real->pMethods == nullptr) {
            wrapper->real = nullptr;
            return code;
        }
        static const sqlite3_io_methods methods = MakeMethods();
        wrapper->base.pMethods = &methods;
        return code;
    }

    static int Access(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
        auto* self = static_cast<FaultySqliteVfs*>(vfs->pAppData);
        const int code = self->real_->xAccess(self->real_, name, flags, result);
        // Only the question about write access is overridden; whether a file exists is still
        // answered truthfully.
        if (flags == SQLITE_ACCESS_READWRITE && self->mode_.load() == Mode::ReadOnly) *result = 0;
        return code;
    }

    // The mode is read on each write, so switching it also affects files already open: after
    // SetMode(Full) the next write returns SQLITE_FULL and adds one to the count. Truncates, syncs
    // and locks are still forwarded.
    static int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        if (CurrentMode() != Mode::Healthy) {
            ++Self()->refused_;
            return CurrentMode() == Mode::Full ? SQLITE_FULL : SQLITE_READONLY;
        }
        return Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
    }

    static sqlite3_io_methods MakeMethods() {
        sqlite3_io_methods m{};
        m.iVersion = 2;  // no memory-mapped reads: every write goes through Write
        // Closes only the default's handle; the memory around both belongs to SQLite.
        m.xClose = [](sqlite3_file* file) {
            sqlite3_file* real = Real(file);
            const int code = real->pMethods->xClose(real);
            return code;
        };
        m.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
            return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
        };
        m.xWrite = &Write;
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); };
        m.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); };
        m.xLock = [](sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); };
        m.xUnlock = [](sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); };
        // Version 2 of the table adds these shared-memory methods, which SQLite needs for
        // write-ahead logging between connections.
        m.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
            return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
        };
        m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        };
        m.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); };
        return m;
    }

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    // Atomic so that a test can switch the mode while another thread is using a store.
    std::atomic<Mode> mode_{Mode::Healthy};
    std::atomic<int> refused_{0};
};

}  // namespace engine::testing
