// The persistent key-value store (integers and texts) on SQLite.
//
// One table, WAL journal. Every setter commits its own transaction before it
// returns, so a value survives the process being killed right after the
// setter; Flush() checkpoints the journal into the main file with a full sync
// (power-loss safe). A store file that cannot be opened or read as ours is
// renamed aside ("<file>.damaged-<time>"), one error is logged and a fresh
// store is started. A store that cannot be opened for another reason (no
// permission, locked by another process) is left alone: the error is logged
// and values are kept in memory. Reads of a missing key, or of a value stored
// as the other kind, give the caller's default. Use before Open logs one error
// and works on a store in memory, which Open then replaces.
// The open store is locked to this process (a second process cannot open it
// while this one has it open).
// Main thread only (the store is also safe to use from one other thread at a time).
// Prefs::Transaction groups writes that belong together into one commit.
#pragma once

#include <string>

namespace Platform {

class Prefs {
public:
    // Opens (or creates) the store at path; closes any store open before.
    static bool Open(const std::string& path);
    static void Close();
    static bool IsOpen();
    // Open on a file: values outlive the process (false when kept in memory).
    static bool IsPersistent();
    static std::string Path();

    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Flush();

    // The writes made while one lives are committed together when it ends: a
    // kill before that keeps none of them. Transactions nest (the outermost
    // commits); the store stays this thread's meanwhile.
    class Transaction {
    public:
        Transaction();
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
    };
};

} // namespace Platform
