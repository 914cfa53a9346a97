/*
 * Exercises the key-value store that Prefs keeps in an SQLite file: kinds and defaults, reopening,
 * the journal, locking, survival of a kill, and recovery from damaged files. Prefs is one store
 * for the whole process, so the fixture opens it in its own directory before a test and closes it
 * afterwards. The kill tests close it, let another process write to the same path, then open it
 * again to see what was kept. Several tests use sqlite3 directly to look at the file without going
 * through Prefs.
 */
#include "platform/kv_store.h"

#include "test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Platform::LogType;
using Platform::Prefs;
using PlatformTest::LogRecorder;
using PlatformTest::TempDir;

// Each test gets a new fixture object and so its own directory and store. TearDown runs before the
// members are destroyed, which means the store is closed before dir goes away.
class PrefsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so bodies can rely on an open store.
    void SetUp() override { ASSERT_TRUE(Prefs::Open(StorePath())); }
    void TearDown() override { Prefs::Close(); }
    std::string StorePath() const { return dir.File("prefs.sqlite"); }

    // Files in the temp dir whose name starts with prefix.
    std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
        std::vector<std::string> found;
        // The iteration order is unspecified, so callers may rely on how many files are found but
        // not on which comes first.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(prefix)) found.push_back(entry.path().string());
        }
        return found;
    }

    TempDir dir;
};

TEST_F(PrefsTest, ValuesReadBackWithDefaultsForMissingOrOtherKind) {
    Prefs::SetInt("Wordlace.Cash", 1200);
    Prefs::SetInt("Wordlace.Hint", -3);
    Prefs::SetString("WL.FirstPlayTime", "2026-12-22 10:00:00");
    Prefs::SetString("AppCommon.Language", "");
    Prefs::SetString("unicode", "한국어 ไทย 日本語");

    EXPECT_EQ(Prefs::GetInt("Wordlace.Cash", 7), 1200);
    EXPECT_EQ(Prefs::GetInt("Wordlace.Hint"), -3);
    EXPECT_EQ(Prefs::GetString("WL.FirstPlayTime", "x"), "2026-12-22 10:00:00");
    // An empty string is a stored value, not a missing one, so the default "x" must not come back.
    EXPECT_EQ(Prefs::GetString("AppCommon.Language", "x"), "");
    EXPECT_EQ(Prefs::GetString("unicode"), "한국어 ไทย 日本語");
    EXPECT_EQ(Prefs::GetInt("missing", 42), 42);
    EXPECT_EQ(Prefs::GetString("missing", "fallback"), "fallback");
    // A key holds one kind; reading it as the other gives the default.
    EXPECT_EQ(Prefs::GetInt("WL.FirstPlayTime", 5), 5);
    EXPECT_EQ(Prefs::GetString("Wordlace.Cash", "none"), "none");

    // Writing the other kind under the same key replaces both value and kind, so the former
    // integer 1200 can no longer be read.
    Prefs::SetString("Wordlace.Cash", "now text");
    EXPECT_EQ(Prefs::GetString("Wordlace.Cash"), "now text");
    EXPECT_EQ(Prefs::GetInt("Wordlace.Cash", -1), -1);
}

TEST_F(PrefsTest, HasKeyDeleteKeyAndDeleteAll) {
    Prefs::SetInt("a", 1);
    Prefs::SetString("b", "two");
    EXPECT_TRUE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("c"));
    Prefs::DeleteKey("a");
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(Prefs::GetInt("a", 9), 9);
    EXPECT_TRUE(Prefs::HasKey("b"));
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("b"));
}

TEST_F(PrefsTest, ValuesSurviveCloseAndReopen) {
    Prefs::SetInt("IsMuteBGM", 1);
    Prefs::SetString("IsReviewAsk1.0", "done");
    Prefs::Close();
    EXPECT_FALSE(Prefs::IsOpen());
    ASSERT_TRUE(Prefs::Open(StorePath()));
    EXPECT_EQ(Prefs::Path(), StorePath());
    EXPECT_EQ(Prefs::GetInt("IsMuteBGM"), 1);
    EXPECT_EQ(Prefs::GetString("IsReviewAsk1.0"), "done");
}

TEST_F(PrefsTest, FlushCheckpointsTheJournalIntoTheMainFile) {
    Prefs::SetString("key", std::string(10000, 'x'));
    // In write-ahead mode a commit lands in the -wal file first. This shows that there is
    // something for Flush to move; without it the size check below would prove nothing.
    ASSERT_GT(std::filesystem::file_size(StorePath() + "-wal"), 0u);
    Prefs::Flush();
    // The file is still there after the flush but has been cut to zero length, so file_size can be
    // asked for it.
    EXPECT_EQ(std::filesystem::file_size(StorePath() + "-wal"), 0u);

    // The main file alone now holds the value: a copy of it without its
    // journal reads back in full.
    const std::string copy = dir.File("copy.sqlite");
    std::filesystem::copy_file(StorePath(), copy);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT length(value) FROM prefs WHERE key = 'key'", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 10000);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(PrefsTest, ASecondProcessCannotOpenTheStoreWhileItIsOpen) {
    Prefs::SetInt("mine", 1);
    // The store stays open in the parent during the fork, because the lock it holds is what the
    // child has to run into.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Not Prefs: a fork shares this process's connection state.
        sqlite3* db = nullptr;
        // The result of opening is not checked, since SQLite touches the file's locks only when a
        // statement needs them. The UPDATE is the first to do so, and its code decides the test.
        sqlite3_open_v2(StorePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const int rc = sqlite3_exec(db, "UPDATE prefs SET value = 2 WHERE key = 'mine'", nullptr, nullptr, nullptr);
        // Only SQLITE_BUSY gives exit code 0; a successful write or another error gives 1. _exit
        // skips the exit handlers and buffered output that the child copied from the test process,
        // so nothing runs or prints twice.
        _exit(rc == SQLITE_BUSY ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another process wrote to the open store";
    // The parent's own connection still works and sees its value, not the 2 that the child tried
    // to write.
    EXPECT_EQ(Prefs::GetInt("mine"), 1);
}

TEST_F(PrefsTest, ConfirmedWritesSurviveSigkill) {
    Prefs::SetInt("before", 1);
    Prefs::Close(); // a connection must not cross fork()
    ASSERT_TRUE(PlatformTest::WriteThenSigkill(StorePath(), [] {
        for (int i = 0; i < 200; ++i) Prefs::SetInt("n" + std::to_string(i), i * 7);
        Prefs::SetString("last", "written just before the kill");
    }));

    ASSERT_TRUE(Prefs::Open(StorePath()));
    EXPECT_EQ(Prefs::GetInt("before"), 1);
    // The expected values are i * 7, so n3 holds 21. None is negative, so the default -1 can only
    // mean a lost write.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(Prefs::GetInt("n" + std::to_string(i), -1), i * 7) << i;
    EXPECT_EQ(Prefs::GetString("last"), "written just before the kill");
}

// A kill inside a transaction keeps none of its writes; once it ended, all.
TEST_F(PrefsTest, ATransactionIsStoredWholeOrNotAtAll) {
    Prefs::SetInt("before", 1);
    Prefs::Close();  // a connection must not cross fork()
    ASSERT_TRUE(PlatformTest::RunThenSigkill(StorePath(), [] {
        // A transaction lasts as long as its object: the writes below belong to it until its
        // destructor runs.
        Prefs::Transaction outer;
        Prefs::SetInt("a", 1);
        {
            Prefs::Transaction inner;  // nested: commits nothing by itself
            Prefs::SetString("b", "two");
        }
        // Overwrites a value committed earlier, to show that a lost transaction also brings back
        // the old value 1, not just the absence of new keys.
        Prefs::SetInt("before", 2);
        // The process dies while outer is still alive, so its destructor never runs. The inner one
        // has already ended, and if it had committed by itself, "b" would be found after the
        // reopen.
        raise(SIGKILL);
    }));
    ASSERT_TRUE(Prefs::Open(StorePath()));
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("b"));
    EXPECT_EQ(Prefs::GetInt("before"), 1);
    Prefs::Close();

    // Nothing kills the process inside the lambda this time. The transaction ends when the lambda
    // returns, so both writes must be there afterwards.
    ASSERT_TRUE(PlatformTest::RunThenSigkill(StorePath(), [] {
        Prefs::Transaction whole;
        Prefs::SetInt("a", 1);
        Prefs::SetString("b", "two");
    }));
    ASSERT_TRUE(Prefs::Open(StorePath()));
    EXPECT_EQ(Prefs::GetInt("a"), 1);
    EXPECT_EQ(Prefs::GetString("b"), "two");
}

// One way of damaging the store file. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct DamagedCase {
    const char* name;
    std::string (*make)(const std::string& path); // writes the damaged file, returns its bytes
};

// Covers a file that does not even start like a database.
std::string CopyGarbageFixture(const std::string& path) {
    const std::string bytes = PlatformTest::ReadAll(std::string(WORDLACE_FIXTURES) + "/platform/garbage_store.bin");
    PlatformTest::WriteAll(path, bytes);
    return bytes;
}

std::string SqliteHeaderThenGarbage(const std::string& path) {
    // The length is given because the 16-byte SQLite header ends in a zero byte, where a plain C
    // string would stop after 15. With the header in place, a look at the first bytes alone does
    // not reveal the damage.
    std::string bytes("SQLite format 3\0", 16);
    bytes += PlatformTest::ReadAll(std::string(WORDLACE_FIXTURES) + "/platform/garbage_store.bin");
    PlatformTest::WriteAll(path, bytes);
    return bytes;
}

// Builds a sound SQLite database whose prefs table has other columns, so the trouble lies in the
// schema and not in the bytes. The connection is closed before the file is read, so the returned
// bytes are the finished file.
std::string ForeignPrefsTable(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE prefs (id INTEGER PRIMARY KEY, blob BLOB); INSERT INTO prefs VALUES (1, x'00')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return PlatformTest::ReadAll(path);
}

class DamagedStoreTest : public PrefsTest, public ::testing::WithParamInterface<DamagedCase> {
protected:
    // The base version would create a good store at the path before the damage is written.
    // TearDown is still inherited and closes whatever the test opened.
    void SetUp() override {} // the store is opened by the test, over a damaged file
};

TEST_P(DamagedStoreTest, LogsOneErrorKeepsTheFileAsideAndStartsFresh) {
    const std::string damaged = GetParam().make(StorePath());
    ASSERT_FALSE(damaged.empty());

    // Must exist before Open, because the error is logged while the store is being opened.
    LogRecorder log;
    EXPECT_TRUE(Prefs::Open(StorePath()));
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines[0].message.find(StorePath()), std::string::npos) << log.lines[0].message;

    const std::vector<std::string> aside = FilesStartingWith("prefs.sqlite.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    // Compared with == inside EXPECT_TRUE so that a failure does not print the binary contents.
    EXPECT_TRUE(PlatformTest::ReadAll(aside[0]) == damaged) << "the file aside differs from the damaged one";

    EXPECT_EQ(Prefs::GetInt("anything", 5), 5);
    Prefs::SetInt("fresh", 11);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(StorePath()));
    EXPECT_EQ(Prefs::GetInt("fresh"), 11);
    // Still one error after the second Open: the new store is healthy and is not set aside again.
    EXPECT_EQ(log.Count(LogType::Error), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedStoreTest,
                         ::testing::Values(DamagedCase{"garbage_bytes", CopyGarbageFixture},
                                           DamagedCase{"sqlite_header_then_garbage", SqliteHeaderThenGarbage},
                                           DamagedCase{"foreign_prefs_table", ForeignPrefsTable}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, AnEmptyFileIsAFreshStoreNotADamagedOne) {
    // SetUp has already created a store here. It is closed and removed so that a zero-length file
    // can take its place, which SQLite treats as a new, empty database.
    Prefs::Close();
    std::filesystem::remove(StorePath());
    PlatformTest::WriteAll(StorePath(), "");
    LogRecorder log;
    ASSERT_TRUE(Prefs::Open(StorePath()));
    EXPECT_EQ(log.Count(LogType::Error), 0u);
    EXPECT_TRUE(FilesStartingWith("prefs.sqlite.damaged-").empty());
}

TEST(PrefsBeforeOpen, LogsOnceAndKeepsValuesInMemoryUntilOpen) {
    // There is no fixture here, so this puts the shared store into the closed state whatever ran
    // before.
    Prefs::Close();
    LogRecorder log;
    Prefs::SetInt("early", 3);
    EXPECT_EQ(Prefs::GetInt("early"), 3);
    EXPECT_FALSE(Prefs::IsOpen());
    // The write and the read both happened without a store, yet together they log one error, and
    // the later GetString adds none.
    EXPECT_EQ(log.Count(LogType::Error), 1u);

    const size_t errors = log.Count(LogType::Error);
    Prefs::GetString("again");
    EXPECT_EQ(log.Count(LogType::Error), errors);

    TempDir dir;
    ASSERT_TRUE(Prefs::Open(dir.File("prefs.sqlite")));
    // Values held in memory are not carried over into the store that is opened later.
    EXPECT_EQ(Prefs::GetInt("early", -1), -1);
    Prefs::Close();
}

TEST(PrefsOpen, UnopenablePathLogsAndFallsBackToMemory) {
    TempDir dir;
    // A regular file used as a parent directory: nothing can be created below it, so Open has to
    // fail.
    const std::string blocker = dir.File("file");
    PlatformTest::WriteAll(blocker, "not a directory");
    LogRecorder log;
    EXPECT_FALSE(Prefs::Open(blocker + "/prefs.sqlite"));
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    Prefs::SetString("k", "v");
    EXPECT_EQ(Prefs::GetString("k"), "v");
    // The failed Open must leave the file in its way unchanged.
    EXPECT_EQ(PlatformTest::ReadAll(blocker), "not a directory");
    Prefs::Close();
}

} // namespace
