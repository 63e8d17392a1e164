#include "platform/io/KeyValueStore.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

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
    int rc = TryOpen();
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB) {
        Log::Line("KeyValueStore: " + this->path + " is damaged or not a store; moving it aside and starting afresh");
        MoveAside();
        rc = TryOpen();
    }
    // A busy, unreadable or full disk is not a damaged file: leave the file alone and keep the store closed.
    if (rc != SQLITE_OK) Log::Line("KeyValueStore: cannot open " + this->path + "; progress will not be saved");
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
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

// The damaged file and its log are kept beside the new store for inspection, never deleted.
void KeyValueStore::MoveAside() {
    std::string suffix = AsideSuffix();
    std::string target = path + suffix;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec); ++n) target = path + suffix + "-" + std::to_string(n);
    for (const char* part : {"", "-wal", "-shm"}) {
        std::string from = path + part;
        if (!std::filesystem::exists(from, ec)) continue;
        std::filesystem::rename(from, target + part, ec);
        if (ec) Log::Line("KeyValueStore: cannot move " + from + " aside: " + ec.message());
        else Log::Line("KeyValueStore: moved " + from + " to " + target + part);
    }
}

bool KeyValueStore::Fail(const char* what) {
    std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
    Log::Line(std::string("KeyValueStore: ") + what + " failed on " + path + ": " + reason);
    return false;
}

int32_t KeyValueStore::GetInt(std::string_view key) {
    if (!db) return 0;
    sqlite3_bind_text(getStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int32_t value = 0;
    int rc = sqlite3_step(getStmt);
    if (rc == SQLITE_ROW) value = static_cast<int32_t>(sqlite3_column_int64(getStmt, 0));
    else if (rc != SQLITE_DONE) Fail("read");
    sqlite3_reset(getStmt);
    sqlite3_clear_bindings(getStmt);
    return value;
}

bool KeyValueStore::HasKey(std::string_view key) {
    if (!db) return false;
    sqlite3_bind_text(getStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(getStmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail("read");
    sqlite3_reset(getStmt);
    sqlite3_clear_bindings(getStmt);
    return rc == SQLITE_ROW;
}

bool KeyValueStore::SetInt(std::string_view key, int32_t value) {
    if (!db) return Fail("write");
    sqlite3_bind_text(setStmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(setStmt, 2, value);
    bool ok = sqlite3_step(setStmt) == SQLITE_DONE;
    if (!ok) Fail("write");
    sqlite3_reset(setStmt);
    sqlite3_clear_bindings(setStmt);
    return ok;
}

bool KeyValueStore::DeleteAll() {
    if (!db) return Fail("delete");
    bool ok = sqlite3_step(deleteStmt) == SQLITE_DONE;
    if (!ok) Fail("delete");
    sqlite3_reset(deleteStmt);
    return ok;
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
