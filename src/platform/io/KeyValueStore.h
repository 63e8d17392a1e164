// Durable 32-bit integers by string key, on SQLite: the player's progress. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace zuv {

class KeyValueStore {
public:
    // The game's store, opened on first use at progress.db in the data folder.
    static KeyValueStore& Instance();
    // Re-opens the game's store at another file (tests, --data-dir).
    static void OpenAt(const std::string& path);

    // A store of its own at path. A file that is not a sound database is moved aside and a fresh
    // store is started; if even that fails the store stays closed: reads give 0, writes fail.
    explicit KeyValueStore(std::string path);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int32_t GetInt(std::string_view key);  // 0 for a key never written
    bool HasKey(std::string_view key);
    // Committed to disk when they return true; false (and a log line) when the disk refuses.
    bool SetInt(std::string_view key, int32_t value);
    bool DeleteAll();

    bool IsOpen() const { return db != nullptr; }
    const std::string& Path() const { return path; }
    // SQLite's full integrity check; true when it finds nothing wrong.
    bool CheckIntegrity();

private:
    int TryOpen();  // an SQLite result code
    void Close();
    void MoveAside();
    bool Fail(const char* what);

    std::string path;
    sqlite3* db = nullptr;
    sqlite3_stmt* getStmt = nullptr;     // SELECT value by key
    sqlite3_stmt* setStmt = nullptr;     // upsert of one key
    sqlite3_stmt* deleteStmt = nullptr;  // delete every key
};

}  // namespace zuv
