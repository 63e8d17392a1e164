#include "platform/io/KeyValueStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/io/Files.h"

namespace zuv {
namespace {

std::unique_ptr<KeyValueStore>& Shared() {
    // The log is made first so that it outlives the game's store, which may log as it closes at exit.
    static const bool logFirst = (Log::RemoveListener(0), true);
    (void)logFirst;
    static std::unique_ptr<KeyValueStore> store;
    return store;
}

// A suffix that tells when the file was set aside and never collides with an earlier one.
std::string AsideSuffix(const std::string& why) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return why + "-" + stamp;
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

using Rows = std::vector<std::pair<std::string, int64_t>>;

// Every row a full scan of the table reaches before it meets damage. The scan does not use the
// key index, so a damaged index costs nothing.
Rows ReadRows(const std::string& file) {
    Rows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv NOT INDEXED", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const unsigned char* key = sqlite3_column_text(stmt, 0);
                if (key && sqlite3_column_type(stmt, 1) == SQLITE_INTEGER)
                    rows.emplace_back(reinterpret_cast<const char*>(key), sqlite3_column_int64(stmt, 1));
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return rows;
}

uint32_t BigEndian32(const unsigned char* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// The write-ahead log's running checksum (its format's own), over n bytes, n a multiple of 8.
void LogChecksum(bool bigEndian, const unsigned char* p, size_t n, uint32_t sum[2]) {
    for (size_t i = 0; i < n; i += 8) {
        uint32_t a = BigEndian32(p + i), b = BigEndian32(p + i + 4);
        if (!bigEndian) a = __builtin_bswap32(a), b = __builtin_bswap32(b);
        sum[0] += a + sum[1];
        sum[1] += b + sum[0];
    }
}

// A log whose replay would stop short of what it holds: a frame that fails its checksum with a
// whole frame of the same log after it. Replay ends at the first bad frame, so the commits after
// it would be dropped without a word. A bad frame at the very end is a write a kill cut short
// (never acknowledged), and frames of an older log beyond the current one are left-overs; both
// are normal. A damaged header with frames behind it loses them all.
bool LogIsDamaged(const std::string& file) {
    constexpr size_t kHeader = 32, kFrameHeader = 24;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (log.size() <= kHeader) return false;
    uint32_t magic = BigEndian32(log.data()), pageSize = BigEndian32(log.data() + 8);
    bool bigEndian = magic == 0x377f0683;
    uint32_t sum[2] = {0, 0};
    if (magic == 0x377f0682 || bigEndian) LogChecksum(bigEndian, log.data(), 24, sum);
    bool headerOk = (magic == 0x377f0682 || bigEndian) && pageSize >= 512 && pageSize <= 65536 &&
                    (pageSize & (pageSize - 1)) == 0 && sum[0] == BigEndian32(log.data() + 24) &&
                    sum[1] == BigEndian32(log.data() + 28);
    if (!headerOk) return true;
    const size_t frame = kFrameHeader + pageSize;
    bool badFrame = false;
    for (size_t at = kHeader; at + frame <= log.size(); at += frame) {
        const unsigned char* f = log.data() + at;
        if (!std::equal(f + 8, f + 16, log.data() + 16)) break;  // another log's frame: this one ends
        if (badFrame) return true;
        uint32_t next[2] = {sum[0], sum[1]};
        LogChecksum(bigEndian, f, 8, next);
        LogChecksum(bigEndian, f + kFrameHeader, pageSize, next);
        badFrame = next[0] != BigEndian32(f + 16) || next[1] != BigEndian32(f + 20);
        // Past a bad frame, the next one chains on what the bad one claims.
        sum[0] = BigEndian32(f + 16);
        sum[1] = BigEndian32(f + 20);
    }
    return false;
}

KeyValueStore::Trouble TroubleOf(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return KeyValueStore::Trouble::InUse;
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return KeyValueStore::Trouble::NotWritable;
        case SQLITE_FULL:
            return KeyValueStore::Trouble::DiskFull;
        default:
            return KeyValueStore::Trouble::Refused;
    }
}

void RemoveCopy(const std::string& file) {
    std::error_code ec;
    for (const char* part : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(file + part, ec);
}

}  // namespace

KeyValueStore& KeyValueStore::Instance() {
    auto& store = Shared();
    if (!store) store = std::make_unique<KeyValueStore>(Files::Join(Files::DataDir(), "progress.db"));
    return *store;
}

void KeyValueStore::OpenAt(const std::string& path) {
    auto& store = Shared();
    store.reset();  // close the old file before the new one opens, in case both are the same
    store = std::make_unique<KeyValueStore>(path);
}

KeyValueStore::KeyValueStore(std::string path) : path(std::move(path)) {
    // Damage is looked for through a read-only connection first: a read-write one would replay a
    // damaged or foreign log into the file, and checkpoint it on close, before it could be set aside.
    std::string aside;
    if (IsDamaged()) SetAside(aside);
    int rc = TryOpen();
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) {
        SetAside(aside);
        rc = TryOpen();
    }
    lastAttempt = std::chrono::steady_clock::now();
    // A busy, unreadable or full disk is not a damaged file: leave the file alone and keep the store closed.
    if (rc != SQLITE_OK) {
        openError = sqlite3_errstr(rc);
        Log::Line("KeyValueStore: cannot open " + this->path + " (" + openError +
                  "); progress will not be saved");
    } else if (!aside.empty()) {
        Salvage(aside);
    }
    damage = aside;
}

void KeyValueStore::SetAside(std::string& aside) {
    Log::Line("KeyValueStore: " + path + " is damaged or not a store; moving it aside and starting afresh");
    std::string moved = MoveAside();
    if (!moved.empty()) aside = moved;
}

bool KeyValueStore::IsDamaged() const {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) || std::filesystem::is_directory(path, ec)) return false;
    // Checked before any connection reads the log: one would replay it only up to the damage.
    if (LogIsDamaged(path + "-wal")) {
        Log::Line("KeyValueStore: the write-ahead log of " + path +
                  " is damaged: replaying it would drop what was committed after the damage");
        return true;
    }
    // Reading a store in WAL mode makes its log and index files.
    bool hadLog = std::filesystem::exists(path + "-wal", ec),
         hadIndex = std::filesystem::exists(path + "-shm", ec);
    sqlite3* ro = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &ro, SQLITE_OPEN_READONLY, nullptr);
    bool damaged = false;
    if (rc == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(ro, "PRAGMA integrity_check", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                damaged = !text || std::string_view(reinterpret_cast<const char*>(text)) != "ok";
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(ro);
    damaged = damaged || rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
    // A damaged file is about to be set aside, so nothing else is using the files this look made.
    if (damaged && !hadLog) std::filesystem::remove(path + "-wal", ec);
    if (damaged && !hadIndex) std::filesystem::remove(path + "-shm", ec);
    return damaged;
}

// What can still be read of the damaged file goes into the fresh store: read from copies, so that
// what was set aside stays exactly as it was found. The newest state (with its log) is tried first,
// then the main file alone; the reading that reaches more rows wins.
void KeyValueStore::Salvage(const std::string& aside) {
    std::string copy = path + ".salvage";
    std::error_code ec;
    Rows best;
    for (bool withLog : {true, false}) {
        RemoveCopy(copy);
        if (!std::filesystem::copy_file(aside, copy, ec)) continue;
        if (withLog && std::filesystem::exists(aside + "-wal", ec))
            std::filesystem::copy_file(aside + "-wal", copy + "-wal", ec);
        Rows rows = ReadRows(copy);
        if (rows.size() > best.size()) best = std::move(rows);
    }
    RemoveCopy(copy);
    if (best.empty()) return;
    bool ok = Begin();
    for (const auto& [key, value] : best) ok = ok && SetInt(key, static_cast<int32_t>(value));
    if (ok && Commit()) {
        salvaged = static_cast<int>(best.size());
        Log::Line("KeyValueStore: kept " + std::to_string(salvaged) +
                  " readable entries of the damaged store");
    } else {
        Rollback();
    }
}

bool KeyValueStore::Reopen() {
    if (db) return true;
    auto now = std::chrono::steady_clock::now();
    if (now - lastAttempt < std::chrono::seconds(1)) return false;
    lastAttempt = now;
    if (IsDamaged()) return false;  // a file damaged meanwhile is left for the next start to set aside
    int rc = TryOpen();
    if (rc != SQLITE_OK) {
        openError = sqlite3_errstr(rc);
        Note(rc);
        return false;
    }
    openError.clear();
    Log::Line("KeyValueStore: " + path + " is open again; progress is saved");
    WriteUnsaved();
    return true;
}

// What the session wrote while the file was closed goes into it only when the file holds nothing
// yet: a store with progress of its own (it was locked by another copy of the game) is not
// overwritten with this session's view of it.
void KeyValueStore::WriteUnsaved() {
    if (unsaved.empty()) return;
    std::map<std::string, int32_t, std::less<>> pending;
    pending.swap(unsaved);
    unsavedFromScratch = false;
    sqlite3_stmt* stmt = nullptr;
    bool empty = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM kv LIMIT 1", -1, &stmt, nullptr) == SQLITE_OK)
        empty = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    if (!empty) {
        Log::Line("KeyValueStore: " + path + " holds progress of its own; " + std::to_string(pending.size()) +
                  " values of this session that could not be saved are dropped");
        return;
    }
    bool ok = Begin();
    for (const auto& [key, value] : pending) ok = ok && SetInt(key, value);
    if (ok && Commit())
        Log::Line("KeyValueStore: saved " + std::to_string(pending.size()) + " values kept in memory");
    else
        Rollback();
}

KeyValueStore::~KeyValueStore() {
    // The last chance for writes the disk refused, and for a file replaced since the last look.
    if (db && transactionDepth == 0) {
        CheckReplaced(true);
        if (db) RetryPending(true);
    }
    if (!pending.empty())
        Log::Line("KeyValueStore: " + std::to_string(pending.size()) + " values could not be saved to " +
                  path);
    Close();
}

bool KeyValueStore::Ready(bool writing) {
    if (!db && !Reopen()) return false;
    if (transactionDepth > 0) return true;
    CheckReplaced(writing);
    if (!db) return false;
    RetryPending(writing);
    return true;
}

bool KeyValueStore::WriteAll(const std::map<std::string, int32_t, std::less<>>& values) {
    bool ok = Exec(db, "BEGIN IMMEDIATE");
    for (auto it = values.begin(); ok && it != values.end(); ++it) {
        sqlite3_bind_text(setStmt, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_STATIC);
        sqlite3_bind_int64(setStmt, 2, it->second);
        ok = sqlite3_step(setStmt) == SQLITE_DONE;
        sqlite3_reset(setStmt);
        sqlite3_clear_bindings(setStmt);
    }
    return ok && Exec(db, "COMMIT");
}

void KeyValueStore::RetryPending(bool now) {
    if (pending.empty() || !db || transactionDepth > 0) return;
    auto time = std::chrono::steady_clock::now();
    if (!now && time - lastRetry < std::chrono::seconds(1)) return;
    lastRetry = time;
    if (WriteAll(pending)) {
        Log::Line("KeyValueStore: saved " + std::to_string(pending.size()) +
                  " values the disk refused earlier");
        pending.clear();
        trouble = Trouble::None;
    } else {
        Exec(db, "ROLLBACK");  // still refused: they stay in memory for the next try
    }
}

// A stat a write, and one a second on reads: between the replacement and the look, the connection
// keeps reading and writing the file it opened, never the one that took its place.
void KeyValueStore::CheckReplaced(bool now) {
    if (!db || transactionDepth > 0) return;
    auto time = std::chrono::steady_clock::now();
    if (!now && time - lastCheck < std::chrono::seconds(1)) return;
    lastCheck = time;
    struct stat file {};
    bool same = ::stat(path.c_str(), &file) == 0 &&
                static_cast<unsigned long long>(file.st_dev) == fileId[0] &&
                static_cast<unsigned long long>(file.st_ino) == fileId[1];
    if (!same) ReplaceStore();
}

void KeyValueStore::ReplaceStore() {
    std::error_code ec;
    bool gone = !std::filesystem::exists(path, ec);
    // The session's progress: everything this connection reads, plus the writes not yet landed.
    std::map<std::string, int32_t, std::less<>> values;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const unsigned char* key = sqlite3_column_text(stmt, 0);
            if (key)
                values[reinterpret_cast<const char*>(key)] =
                    static_cast<int32_t>(sqlite3_column_int64(stmt, 1));
        }
    }
    sqlite3_finalize(stmt);
    for (const auto& [key, value] : pending) values[key] = value;
    pending.clear();
    // The log by that name is still this connection's: emptied into the file it had open, so it
    // is never replayed into the other file beside it.
    Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    Close();
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (gone && !folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        // The whole data folder went (the player cleared the game's data): it is not made again
        // behind their back; the session goes on with its values in memory.
        Log::Line("KeyValueStore: the data folder of " + path + " was removed while the game ran; " +
                  std::to_string(values.size()) + " values are kept in memory only");
        openError = "the data folder was removed";
        lastAttempt = std::chrono::steady_clock::now() + std::chrono::hours(24 * 365);
        unsaved = std::move(values);
        return;
    }
    if (gone) {
        Log::Line("KeyValueStore: " + path + " was deleted while the game ran; writing the session's " +
                  std::to_string(values.size()) + " values to a new store there");
    } else {
        std::string aside = MoveAside(".replaced");
        Log::Line("KeyValueStore: " + path +
                  " was replaced by another file while the game ran; it is kept as " +
                  (aside.empty() ? std::string("(could not be moved)") : aside) + " and the session's " +
                  std::to_string(values.size()) + " values are written to a new store");
        if (aside.empty()) {  // never read the other file as this session's progress
            openError = "replaced by another file that cannot be moved aside";
            lastAttempt = std::chrono::steady_clock::now() + std::chrono::hours(24 * 365);
            unsaved = std::move(values);
            return;
        }
    }
    int rc = TryOpen();
    if (rc == SQLITE_OK && WriteAll(values)) return;
    if (db) Exec(db, "ROLLBACK");
    // Not written: kept in memory like the values of a store that cannot open.
    openError = rc == SQLITE_OK ? "the new store refused the session's values" : sqlite3_errstr(rc);
    Log::Line("KeyValueStore: cannot write the session's values to " + path + " (" + openError + ")");
    if (rc == SQLITE_OK)
        pending = std::move(values);
    else
        unsaved = std::move(values);
}

// Durability: every SetInt is its own transaction on the one connection. In WAL mode with
// synchronous=FULL the commit appends the change to the write-ahead log and fsyncs it before
// sqlite3_step returns, so a killed process, a crashed machine or a power cut right after the call
// loses nothing; an interrupted commit or checkpoint is rolled back or replayed on the next open, so
// the store is never half-written. WAL also makes a commit one sequential append instead of the
// rollback journal's two files and extra syncs. Statements are prepared once: a read is then a
// b-tree lookup without parsing SQL.
int KeyValueStore::TryOpen() {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);

    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        Fail("open");
        Close();
        Note(rc);
        return rc;
    }
    sqlite3_extended_result_codes(db, 0);
    // No busy timeout: the store is used from the frame, and another program holding the file
    // must not stall it. A write that meets the lock is queued and tried again later.
    sqlite3_busy_timeout(db, 0);
    // journal_mode is the first statement to read the file: a file that is not a database fails here.
    // integrity_check walks every page, so a truncated or damaged file is caught now, not at a later
    // write; on a store of a few hundred keys it costs well under a millisecond.
    bool ok =
        Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, "PRAGMA synchronous=FULL") &&
        Exec(db, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
    if (ok && !CheckIntegrity()) {
        Log::Line("KeyValueStore: integrity check failed on " + path);
        Close();
        return SQLITE_CORRUPT;
    }
    ok = ok && sqlite3_prepare_v3(db, "SELECT value FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                  &getStmt, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v3(db,
                                  "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                  -1, SQLITE_PREPARE_PERSISTENT, &setStmt, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v3(db, "DELETE FROM kv", -1, SQLITE_PREPARE_PERSISTENT, &deleteStmt,
                                  nullptr) == SQLITE_OK;
    if (!ok) {
        rc = sqlite3_errcode(db);
        Fail("open");
        Close();
        rc = rc == SQLITE_OK ? SQLITE_ERROR : rc;
        Note(rc);
        return rc;
    }
    struct stat file {};
    if (::stat(path.c_str(), &file) == 0) {
        fileId[0] = static_cast<unsigned long long>(file.st_dev);
        fileId[1] = static_cast<unsigned long long>(file.st_ino);
    }
    lastCheck = lastRetry = std::chrono::steady_clock::now();
    return SQLITE_OK;
}

void KeyValueStore::Close() {
    sqlite3_finalize(getStmt);
    sqlite3_finalize(setStmt);
    sqlite3_finalize(deleteStmt);
    getStmt = setStmt = deleteStmt = nullptr;
    transactionDepth = 0;
    deferred = transactionFailed = false;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

// The damaged file and its log are kept beside the new store for inspection, never deleted.
std::string KeyValueStore::MoveAside(const std::string& why) {
    std::string suffix = AsideSuffix(why);
    std::string target = path + suffix;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec); ++n)
        target = path + suffix + "-" + std::to_string(n);
    bool moved = false;
    for (const char* part : {"", "-wal", "-shm"}) {
        std::string from = path + part;
        if (!std::filesystem::exists(from, ec)) continue;
        std::filesystem::rename(from, target + part, ec);
        if (ec) {
            Log::Line("KeyValueStore: cannot move " + from + " aside: " + ec.message());
        } else {
            Log::Line("KeyValueStore: moved " + from + " to " + target + part);
            moved = moved || part[0] == '\0';
        }
    }
    return moved ? target : std::string();
}

bool KeyValueStore::Fail(const char* what) {
    std::string reason =
        db ? sqlite3_errmsg(db)
           : "the store is not open" + (openError.empty() ? std::string() : " (" + openError + ")");
    Log::Line(std::string("KeyValueStore: ") + what + " failed on " + path + ": " + reason);
    Note(db ? sqlite3_errcode(db) : openRc);
    return false;
}

void KeyValueStore::Note(int rc) {
    if (!db) openRc = rc;
    if (rc != SQLITE_OK) trouble = TroubleOf(rc);
}

Result<std::optional<int32_t>> KeyValueStore::Read(std::string_view key) {
    if (!Ready(false)) {
        if (auto kept = unsaved.find(key); kept != unsaved.end()) return std::optional<int32_t>(kept->second);
        if (unsavedFromScratch) return std::optional<int32_t>();
        return Error{"the progress store " + path + " is not open"};
    }
    if (auto written = inTransaction.find(key); written != inTransaction.end())
        return std::optional<int32_t>(written->second);
    if (auto kept = pending.find(key); kept != pending.end()) return std::optional<int32_t>(kept->second);
    sqlite3_bind_text(getStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(getStmt);
    std::optional<int32_t> value;
    if (rc == SQLITE_ROW) value = static_cast<int32_t>(sqlite3_column_int64(getStmt, 0));
    std::string why = rc == SQLITE_ROW || rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
    sqlite3_reset(getStmt);
    sqlite3_clear_bindings(getStmt);
    if (!why.empty()) {
        Log::Line("KeyValueStore: read failed on " + path + ": " + why);
        return Error{"cannot read " + std::string(key) + " from " + path + ": " + why};
    }
    return value;
}

int32_t KeyValueStore::GetInt(std::string_view key) {
    Result<std::optional<int32_t>> value = Read(key);
    return value.ok() && value->has_value() ? **value : 0;
}

bool KeyValueStore::HasKey(std::string_view key) {
    Result<std::optional<int32_t>> value = Read(key);
    return value.ok() && value->has_value();
}

bool KeyValueStore::SetInt(std::string_view key, int32_t value) {
    if (!Ready(true)) {
        unsaved.insert_or_assign(std::string(key), value);
        return Fail("write");
    }
    // A transaction that will not reach the disk now collects its writes, to be queued whole.
    if (Doomed()) {
        inTransaction.insert_or_assign(std::string(key), value);
        return true;
    }
    sqlite3_bind_text(setStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(setStmt, 2, value);
    bool ok = sqlite3_step(setStmt) == SQLITE_DONE;
    if (!ok) Fail("write");
    sqlite3_reset(setStmt);
    sqlite3_clear_bindings(setStmt);
    // A refused write is kept and tried again; inside a transaction a landed one waits for the commit.
    std::string name(key);
    if (transactionDepth > 0) {
        inTransaction.insert_or_assign(name, value);
        if (!ok) transactionFailed = true;  // the rest of it is kept from the disk, and all of it queued
    } else if (ok) {
        pending.erase(name);
        trouble = Trouble::None;
    } else {
        pending.insert_or_assign(name, value);
    }
    return ok;
}

bool KeyValueStore::Delete(std::string_view key) {
    if (!Ready(true)) return Fail("delete");
    // A queued transaction holds values, not deletions: one that cannot reach the disk now fails.
    if (Doomed()) return Fail("delete");
    sqlite3_stmt* stmt = nullptr;
    bool ok =
        sqlite3_prepare_v2(db, "DELETE FROM kv WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    if (!ok) {
        transactionFailed = transactionDepth > 0;
        return Fail("delete");
    }
    if (auto kept = unsaved.find(key); kept != unsaved.end()) unsaved.erase(kept);
    if (auto kept = pending.find(key); kept != pending.end()) pending.erase(kept);
    if (auto kept = inTransaction.find(key); kept != inTransaction.end()) inTransaction.erase(kept);
    return true;
}

bool KeyValueStore::DeleteAll() {
    if (!Ready(true)) {
        unsaved.clear();
        unsavedFromScratch = true;
        return Fail("delete");
    }
    if (Doomed()) return Fail("delete");
    bool ok = sqlite3_step(deleteStmt) == SQLITE_DONE;
    if (!ok) {
        transactionFailed = transactionDepth > 0;
        Fail("delete");
    }
    sqlite3_reset(deleteStmt);
    if (ok) pending.clear(), inTransaction.clear();
    return ok;
}

bool KeyValueStore::KeepCopy(const std::string& suffix) {
    if (!Ready(true)) return Fail("copy");
    std::string target = path + suffix;
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "VACUUM INTO ?1", -1, &stmt, nullptr) == SQLITE_OK &&
              sqlite3_bind_text(stmt, 1, target.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    if (!ok) return Fail("copy");
    Log::Line("KeyValueStore: kept a copy of " + path + " as " + target);
    return true;
}

// Transactions nest: only the outermost Begin and Commit reach SQLite.
bool KeyValueStore::Begin() {
    if (!Ready(true)) return Fail("begin");
    if (transactionDepth == 0) {
        transactionFailed = false;
        // Takes the write lock before the reads of a read-modify-write, so that no other
        // connection writes between the read and the write; without waiting for it.
        deferred = !Exec(db, "BEGIN IMMEDIATE");
        if (deferred) Fail("begin");
    }
    ++transactionDepth;
    return true;
}

bool KeyValueStore::Commit() {
    if (!db || transactionDepth == 0) return Fail("commit");
    if (--transactionDepth > 0) return true;
    std::map<std::string, int32_t, std::less<>> written;
    written.swap(inTransaction);
    bool onDisk = !deferred;
    bool refused = deferred || transactionFailed;
    deferred = transactionFailed = false;
    if (!refused && Exec(db, "COMMIT")) {
        for (const auto& entry : written) pending.erase(entry.first);
        trouble = Trouble::None;
        return true;
    }
    if (!refused) Fail("commit");
    if (onDisk) Exec(db, "ROLLBACK");
    Log::Line("KeyValueStore: a change of " + std::to_string(written.size()) + " values to " + path +
              " is kept in memory and written whole when the store takes it");
    // Kept together, it lands whole with the next write that works.
    for (auto& [key, value] : written) pending.insert_or_assign(key, value);
    return false;
}

void KeyValueStore::Rollback() {
    if (!db || transactionDepth == 0) return;
    bool onDisk = !deferred;
    transactionDepth = 0;
    deferred = transactionFailed = false;
    inTransaction.clear();
    if (onDisk) Exec(db, "ROLLBACK");
}

bool KeyValueStore::CheckIntegrity() {
    if (!db) return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK) return false;
    bool ok = false;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        ok = text && std::string_view(reinterpret_cast<const char*>(text)) == "ok";
    }
    sqlite3_finalize(stmt);
    return ok;
}

}  // namespace zuv
