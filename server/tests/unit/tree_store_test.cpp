// The tree on a real SQLite store: sibling boundaries, order, and a damaged
// stored document (refused, kept, never overwritten).
#include "storage.h"
#include "tree_store.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace OnlineService {
namespace {

class TreeStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("wordlace-tree-" + std::to_string(::getpid()) + "-" +
                                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        store_ = OpenSqliteStore(dir_.string(), 2);
    }
    void TearDown() override {
        store_.reset();
        std::filesystem::remove_all(dir_);
    }

    static TreePath P(const char* text) { return *ParseTreePath(text, nullptr); }
    void Set(const char* path, const std::optional<std::string>& raw) {
        store_->Write({path}, [&](StoreTxn& t) { WriteTree(t, P(path), raw); });
    }
    std::string Get(const char* path) {
        std::string out;
        store_->Read([&](StoreTxn& t) { out = ReadTree(t, P(path)); });
        return out;
    }

    std::filesystem::path dir_;
    std::unique_ptr<Store> store_;
};

TEST_F(TreeStoreTest, RemovingANodeLeavesSiblingsWithTheSamePrefix) {
    for (const char* path : {"users/a", "users/a/x", "users/ab", "users/a-b", "users/a_b", "users/a0", "users/A"}) {
        Set(path, std::string("\"") + path + "\"");
    }
    Set("users/a", std::nullopt);
    EXPECT_EQ(Get("users/a"), "null");
    EXPECT_EQ(Get("users"), R"({"ab":"users/ab","a-b":"users/a-b","a_b":"users/a_b","a0":"users/a0","A":"users/A"})");
}

TEST_F(TreeStoreTest, ParentWrittenOverChildrenKeepsItsPlace) {
    Set("messages/u/m1", "1");
    Set("messages/v", "2");
    Set("messages/u", R"({"m9":9})");
    EXPECT_EQ(Get("messages"), R"({"u":{"m9":9},"v":2})");
}

TEST_F(TreeStoreTest, DamagedDocumentIsRefusedAndKept) {
    store_->Write({"users/u"}, [](StoreTxn& t) { t.WriteNode({"users/u", t.NextSeq(), "{\"cash\":1,"}); });
    // Its own bytes still read back as they are; reads and writes inside it fail.
    EXPECT_EQ(Get("users/u"), "{\"cash\":1,");
    EXPECT_THROW(Get("users/u/cash"), StorageError);
    EXPECT_THROW(Set("users/u/cash", "2"), StorageError);
    EXPECT_EQ(Get("users/u"), "{\"cash\":1,");
    // A whole new record replaces it.
    Set("users/u", R"({"cash":3})");
    EXPECT_EQ(Get("users/u/cash"), "3");
}

// Concurrent writes usually share one commit; one that throws must take
// nothing of the others with it, nor leave anything of its own.
TEST_F(TreeStoreTest, ThrowingWritesLeaveNothingAndTakeNothingWithThem) {
    std::vector<std::thread> writers;
    for (int i = 0; i < 16; ++i) {
        writers.emplace_back([this, i] {
            const std::string path = "users/u" + std::to_string(i);
            try {
                store_->Write({path}, [&](StoreTxn& t) {
                    WriteTree(t, *ParseTreePath(path, nullptr), std::to_string(i));
                    if (i % 2 == 1) {
                        throw std::runtime_error("changed its mind");
                    }
                });
            } catch (const std::runtime_error&) {
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    for (int i = 0; i < 16; ++i) {
        const std::string path = "users/u" + std::to_string(i);
        EXPECT_EQ(Get(path.c_str()), i % 2 == 1 ? "null" : std::to_string(i)) << path;
    }
}

// Checkpoints run beside the writers, but the log must still start over:
// under a steady stream of changing writes it stays far below what was
// written instead of growing with every commit, however slow the disk's
// syncs (on a busy machine the writers then wait for the checkpoint).
TEST_F(TreeStoreTest, LogStaysBoundedUnderSteadyWrites) {
    constexpr int kWriters = 8;
    constexpr int kWritesEach = 5000;
    // A record fills most of a page, so every write adds a page to the log:
    // 160 MB of log if it never started over.
    constexpr std::uintmax_t kLogWritten = std::uintmax_t{kWriters} * kWritesEach * 4096;
    std::vector<std::thread> writers;
    std::atomic<std::uintmax_t> largestLog{0};
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            const std::string path = "users/u" + std::to_string(w);
            std::string record = R"({"rev":000000,"pad":")" + std::string(3000, 'x') + "\"}";
            for (int n = 0; n < kWritesEach; ++n) {
                const std::string rev = std::to_string(1000000 + n).substr(1);
                record.replace(7, rev.size(), rev);
                store_->Write({path}, [&](StoreTxn& t) { WriteTree(t, P(path.c_str()), record); });
                std::error_code error;
                const auto size = std::filesystem::file_size(dir_ / "wordlace.sqlite-wal", error);
                for (auto seen = largestLog.load(); !error && size > seen && !largestLog.compare_exchange_weak(seen, size);) {
                }
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    EXPECT_LT(largestLog.load(), kLogWritten * 2 / 5);
    for (int w = 0; w < kWriters; ++w) {
        const std::string path = "users/u" + std::to_string(w);
        EXPECT_EQ(Get(path.c_str()).substr(0, 14), R"({"rev":004999,)") << path;
    }
}

// Each commit on disk before it returns: the same behaviour, only slower.
TEST_F(TreeStoreTest, FullSyncStoreKeepsWhatItWrote) {
    store_.reset();
    store_ = OpenSqliteStore(dir_.string(), 2, SqliteSync::Full);
    Set("users/u", R"({"cash":1})");
    store_.reset();
    store_ = OpenSqliteStore(dir_.string(), 2);
    EXPECT_EQ(Get("users/u"), R"({"cash":1})");
}

} // namespace
} // namespace OnlineService
