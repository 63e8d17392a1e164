#include "platform/io/KeyValueStore.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/io/Files.h"
#include "platform/core/Log.h"

namespace zuv {
namespace {

std::unique_ptr<KeyValueStore>& Shared() {
    static std::unique_ptr<KeyValueStore> store;
    return store;
}

// A suffix that tells when the file was set aside and never collides with an earlier one.
std::string AsideSuffix() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return std::string(".corrupt-") + stamp;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

using Rows = std::vector<std::pair<std::string, int64_t>>;

// Every row a full scan of the table reaches before it meets damage. The scan does not use the
// key index, so a damaged index costs nothing.
Rows ReadRows(const std::string& file) {
    Rows rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv NOT INDEXED", -1, &stmt, nullptr) == SQLITE_OK) {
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
    if (IsDamaged()) {
        Log::Line("KeyValueStore: " + this->path + " is damaged or not a store; moving it aside and starting afresh");
        aside = MoveAside();
    }
    int rc = TryOpen();
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) {
        Log::Line("KeyValueStore: " + this->path + " is damaged or not a store; moving it aside and starting afresh");
        aside = MoveAside();
        rc = TryOpen();
    }
    lastAttempt = std::chrono::steady_clock::now();
    // A busy, unreadable or full disk is not a damaged file: leave the file alone and keep the store closed.
    if (rc != SQLITE_OK) {
        openError = sqlite3_errstr(rc);
        Log::Line("KeyValueStore: cannot open " + this->path + " (" + openError + "); progress will not be saved");
    } else if (!aside.empty()) {
        Salvage(aside);
    }
}

bool KeyValueStore::IsDamaged() const {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) || std::filesystem::is_directory(path, ec)) return false;
    // Reading a store in WAL mode makes its log and index files.
    bool hadLog = std::filesystem::exists(path + "-wal", ec), hadIndex = std::filesystem::exists(path + "-shm", ec);
    sqlite3* ro = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &ro, SQLITE_OPEN_READONLY, nullptr);
    bool damaged = false;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(ro, 200);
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
        if (withLog && std::filesystem::exists(aside + "-wal", ec)) std::filesystem::copy_file(aside + "-wal", copy + "-wal", ec);
        Rows rows = ReadRows(copy);
        if (rows.size() > best.size()) best = std::move(rows);
    }
    RemoveCopy(copy);
    if (best.empty()) return;
    bool ok = Begin();
    for (const auto& [key, value] : best) ok = ok && SetInt(key, static_cast<int32_t>(value));
    if (ok && Commit()) {
        salvaged = static_cast<int>(best.size());
        Log::Line("KeyValueStore: kept " + std::to_string(salvaged) + " readable entries of the damaged store");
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
    if (ok && Commit()) Log::Line("KeyValueStore: saved " + std::to_string(pending.size()) + " values kept in memory");
    else Rollback();
}

KeyValueStore::~KeyValueStore() { Close(); }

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
        return rc;
    }
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, 200);  // another copy of the game holding the file: wait briefly, then fail
    // journal_mode is the first statement to read the file: a file that is not a database fails here.
    // integrity_check walks every page, so a truncated or damaged file is caught now, not at a later
    // write; on a store of a few hundred keys it costs well under a millisecond.
    bool ok = Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, "PRAGMA synchronous=FULL") &&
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
    ok = ok && sqlite3_prepare_v3(db, "DELETE FROM kv", -1, SQLITE_PREPARE_PERSISTENT, &deleteStmt, nullptr) ==
                   SQLITE_OK;
    if (!ok) {
        rc = sqlite3_errcode(db);
        Fail("open");
        Close();
        return rc == SQLITE_OK ? SQLITE_ERROR : rc;
    }
    return SQLITE_OK;
}

void KeyValueStore::Close() {
    sqlite3_finalize(getStmt);
    sqlite3_finalize(setStmt);
    sqlite3_finalize(deleteStmt);
    getStmt = setStmt = deleteStmt = nullptr;
    transactionDepth = 0;
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

// The damaged file and its log are kept beside the new store for inspection, never deleted.
std::string KeyValueStore::MoveAside() {
    std::string suffix = AsideSuffix();
    std::string target = path + suffix;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec); ++n) target = path + suffix + "-" + std::to_string(n);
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
    std::string reason = db ? sqlite3_errmsg(db)
                            : "the store is not open" + (openError.empty() ? std::string() : " (" + openError + ")");
    Log::Line(std::string("KeyValueStore: ") + what + " failed on " + path + ": " + reason);
    return false;
}

Result<std::optional<int32_t>> KeyValueStore::Read(std::string_view key) {
    if (!db && !Reopen()) {
        if (auto kept = unsaved.find(key); kept != unsaved.end()) return std::optional<int32_t>(kept->second);
        if (unsavedFromScratch) return std::optional<int32_t>();
        return Error{"the progress store " + path + " is not open"};
    }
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
    if (!db && !Reopen()) {
        unsaved.insert_or_assign(std::string(key), value);
        return Fail("write");
    }
    sqlite3_bind_text(setStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(setStmt, 2, value);
    bool ok = sqlite3_step(setStmt) == SQLITE_DONE;
    if (!ok) Fail("write");
    sqlite3_reset(setStmt);
    sqlite3_clear_bindings(setStmt);
    return ok;
}

bool KeyValueStore::Delete(std::string_view key) {
    if (!db && !Reopen()) return Fail("delete");
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, "DELETE FROM kv WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK &&
              sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) == SQLITE_OK &&
              sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_finalize(stmt);
    if (!ok) return Fail("delete");
    if (auto kept = unsaved.find(key); kept != unsaved.end()) unsaved.erase(kept);
    return true;
}

bool KeyValueStore::DeleteAll() {
    if (!db && !Reopen()) {
        unsaved.clear();
        unsavedFromScratch = true;
        return Fail("delete");
    }
    bool ok = sqlite3_step(deleteStmt) == SQLITE_DONE;
    if (!ok) Fail("delete");
    sqlite3_reset(deleteStmt);
    return ok;
}

bool KeyValueStore::KeepCopy(const std::string& suffix) {
    if (!db && !Reopen()) return Fail("copy");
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
    if (!db && !Reopen()) return Fail("begin");
    if (transactionDepth == 0 && !Exec(db, "BEGIN IMMEDIATE")) return Fail("begin");
    ++transactionDepth;
    return true;
}

bool KeyValueStore::Commit() {
    if (!db || transactionDepth == 0) return Fail("commit");
    if (--transactionDepth > 0) return true;
    if (Exec(db, "COMMIT")) return true;
    Fail("commit");
    Exec(db, "ROLLBACK");
    return false;
}

void KeyValueStore::Rollback() {
    if (!db || transactionDepth == 0) return;
    transactionDepth = 0;
    Exec(db, "ROLLBACK");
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
