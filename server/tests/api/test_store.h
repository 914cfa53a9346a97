// The storage a test's server runs on, chosen by WORDLACE_TEST_STORAGE:
// "sqlite" (default) gets a fresh data dir per test; "postgresql" gets a
// fresh schema in one throw-away cluster that this test program starts with
// initdb/pg_ctl on a free port and removes at the end.
#pragma once

#include "server_process.h"

#include <memory>
#include <optional>
#include <string>

namespace ServerTest {

class TestStore {
public:
    // A new, empty store, or nothing with *skipReason set when the storage
    // cannot run here (PostgreSQL not installed).
    static std::unique_ptr<TestStore> Fresh(std::string* skipReason);
    static std::string StorageName();

    // The server settings that select this store (same store every call).
    Env ServerEnv() const;
    // Everything the store holds about accounts, as text: the database files
    // for SQLite, the account rows for PostgreSQL.
    std::string RawContent() const;
    const std::string& Dir() const { return dir_.Path(); } // scratch space for the test

private:
    TempDir dir_;
    std::string postgresUrl_;
};

} // namespace ServerTest
