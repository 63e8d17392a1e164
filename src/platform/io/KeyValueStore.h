// Durable 32-bit integers by string key, on SQLite: the player's progress. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zuv {

class KeyValueStore {
public:
    // The game's store, opened on first use at progress.db in the data folder.
    static KeyValueStore& Instance();
    // Re-opens the game's store at another file (tests, --data-dir).
    static void OpenAt(const std::string& path);

    // A store of its own at path. A file that is not a sound database is moved aside untouched,
    // a fresh store is started and every row that can still be read is copied into it. A store
    // that cannot be opened (locked by another process, an unusable folder) stays closed: reads
    // give 0, writes fail, and later calls try to open it again now and then. Meanwhile the
    // values written are kept in memory, so the session reads back what it wrote; when the file
    // opens and holds nothing yet, they are written to it.
    explicit KeyValueStore(std::string path);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int32_t GetInt(std::string_view key);  // 0 for a key never written, and when the read fails
    bool HasKey(std::string_view key);
    // Keeps "absent" (no value) apart from "could not be read" (an error).
    Result<std::optional<int32_t>> Read(std::string_view key);
    // Committed to disk when they return true; false (and a log line) when the disk refuses.
    // Inside a transaction they are committed with it.
    bool SetInt(std::string_view key, int32_t value);
    // One key gone: it reads as never written. False (and a log line) when the disk refuses.
    bool Delete(std::string_view key);
    bool DeleteAll();

    // Several writes that must land together (a run's result, a purchase): all or none of them
    // survive a kill. Reads between Begin and Commit see the store as the transaction leaves it, and
    // no other connection can write in between. Commit is durable when it returns true. When the
    // store is busy (another program holds it), Begin does not wait: the transaction is kept in
    // memory and Commit (false) queues it whole, to be written when the lock is gone. When one of
    // its writes is refused, Commit rolls back and queues it whole the same way.
    bool Begin();
    bool Commit();
    void Rollback();

    // A copy of the whole store beside it, named path + suffix (kept before a wipe).
    bool KeepCopy(const std::string& suffix);

    // Rows copied from a damaged file when the store was opened (0 when nothing was damaged).
    int SalvagedRows() const { return salvaged; }

    // What kept the last write from the disk, for the player's notice; None once one lands.
    enum class Trouble { None, InUse, NotWritable, DiskFull, Refused };
    Trouble LastTrouble() const { return trouble; }
    // Where the file found damaged at open was set aside (with its log); empty when it was sound.
    // What could still be read of it is in the fresh store (SalvagedRows).
    const std::string& DamagedCopy() const { return damage; }

    bool IsOpen() const { return db != nullptr; }
    const std::string& Path() const { return path; }
    // SQLite's full integrity check; true when it finds nothing wrong.
    bool CheckIntegrity();

private:
    int TryOpen();           // an SQLite result code
    bool IsDamaged() const;  // a read-only look at an existing file, which writes nothing to it
    void Close();
    std::string MoveAside(const std::string& why = ".corrupt");  // where the file went, empty when it stayed
    void Salvage(const std::string& aside);
    bool Reopen();  // a closed store tries again, at most once a second
    void WriteUnsaved();
    bool Fail(const char* what);
    void Note(int rc);  // what an SQLite result code means for the player
    void SetAside(std::string& aside);
    bool Doomed() const { return transactionDepth > 0 && (deferred || transactionFailed); }
    // Writes the disk refused (full, read-only) are kept and written again later: on the next
    // write, and at most once a second on reads, so what the session earned lands when space is back.
    void RetryPending(bool now);
    // Writes all of them in one transaction; false when any is refused (the caller rolls back).
    bool WriteAll(const std::map<std::string, int32_t, std::less<>>& values);
    // The file at path is no longer the one this connection has open (deleted, or another store
    // moved over it): the session's values go into a fresh store there, the other file is kept aside.
    void CheckReplaced(bool now);
    void ReplaceStore();
    bool Ready(bool writing);  // open (reopened if needed), replaced files dealt with, pending writes retried

    std::string path;
    std::string openError;  // why the store could not be opened
    std::string damage;
    Trouble trouble = Trouble::None;
    int openRc = 0;  // the SQLite code of the last failed open
    std::chrono::steady_clock::time_point lastAttempt;
    std::chrono::steady_clock::time_point lastRetry;
    std::chrono::steady_clock::time_point lastCheck;
    std::map<std::string, int32_t, std::less<>> pending;  // refused by an open store, written again later
    std::map<std::string, int32_t, std::less<>>
        inTransaction;                                    // this transaction's writes, pending if it fails
    unsigned long long fileId[2] = {0, 0};                // device and inode of the file opened
    std::map<std::string, int32_t, std::less<>> unsaved;  // written while the file could not be opened
    bool unsavedFromScratch = false;  // deleted everything while closed: absent keys read as absent
    int transactionDepth = 0;
    bool deferred = false;           // the transaction never began on disk: the store was busy
    bool transactionFailed = false;  // a write of it was refused: it is rolled back and queued
    int salvaged = 0;
    sqlite3* db = nullptr;
    sqlite3_stmt* getStmt = nullptr;     // SELECT value by key
    sqlite3_stmt* setStmt = nullptr;     // upsert of one key
    sqlite3_stmt* deleteStmt = nullptr;  // delete every key
};

}  // namespace zuv
