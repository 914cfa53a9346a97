// Group commit on the request threads: every write is acknowledged only after
// the commit that held it has returned, is committed exactly once, never
// beside another commit, and a failure reaches only the writes it concerns.
#include "commit_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace OnlineService {
namespace {

// A stand-in for the store's transaction: records which works were committed
// (only once the commit is over) and fails the ones it is told to.
class FakeStore {
public:
    explicit FakeStore(std::chrono::microseconds commitTime) : commitTime_(commitTime) {}

    void Commit(CommitQueue::Batch batch) {
        if (committing_.exchange(true)) {
            overlapped_ = true;
        }
        if (commitTime_.count() > 0) {
            std::this_thread::sleep_for(commitTime_);
        }
        if (throwNext_.exchange(false)) {
            committing_ = false;
            throw std::runtime_error("disk full");
        }
        std::lock_guard lock(mutex_);
        for (CommitQueue::Job* job : batch) {
            if (failing_.count(job->work) > 0) {
                job->error = std::make_exception_ptr(std::runtime_error("refused"));
            } else if (!committed_.insert(job->work).second) {
                twice_ = true;
            }
        }
        largestBatch_ = std::max(largestBatch_, batch.size());
        committing_ = false;
    }

    bool Committed(const TxnWork* work) {
        std::lock_guard lock(mutex_);
        return committed_.count(work) > 0;
    }
    void Fail(const TxnWork* work) {
        std::lock_guard lock(mutex_);
        failing_.insert(work);
    }

    const std::chrono::microseconds commitTime_;
    std::atomic<bool> committing_{false};
    std::atomic<bool> overlapped_{false};
    std::atomic<bool> throwNext_{false};
    bool twice_ = false;
    std::size_t largestBatch_ = 0;
    std::mutex mutex_;
    std::set<const TxnWork*> committed_;
    std::set<const TxnWork*> failing_;
};

// No commit (the connection free again at once), one about as long as a real
// group commit (the next committer watches), and one long enough that the
// next committer goes to sleep and must be woken.
class CommitQueueTest : public ::testing::TestWithParam<int> {};

TEST_P(CommitQueueTest, EveryWriteIsCommittedOnceAndAnsweredAfterItsCommit) {
    FakeStore store{std::chrono::microseconds(GetParam())};
    CommitQueue queue([&](CommitQueue::Batch batch) { store.Commit(batch); });
    constexpr int kThreads = 12;
    constexpr int kWrites = 40;
    std::vector<TxnWork> works(kThreads * kWrites, [](StoreTxn&) {});
    std::atomic<int> early{0};
    std::atomic<int> unexpectedErrors{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kWrites; ++i) {
                CommitQueue::Job job;
                job.work = &works[static_cast<std::size_t>(t * kWrites + i)];
                queue.Submit(job);
                if (job.error) {
                    ++unexpectedErrors;
                } else if (!store.Committed(job.work)) {
                    ++early;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(early, 0) << "answered before its commit returned";
    EXPECT_EQ(unexpectedErrors, 0);
    EXPECT_FALSE(store.overlapped_) << "two commits at once on one connection";
    EXPECT_FALSE(store.twice_);
    EXPECT_EQ(store.committed_.size(), works.size());
    if (GetParam() > 0) {
        EXPECT_GT(store.largestBatch_, 1U) << "writes that queued behind a commit were not grouped";
    }
}

INSTANTIATE_TEST_SUITE_P(CommitTimes, CommitQueueTest, ::testing::Values(0, 100, 3000));

TEST(CommitQueueFailures, AFailedWriteFailsAloneAndAFailedCommitFailsItsWholeGroup) {
    FakeStore store{std::chrono::microseconds(2000)};
    CommitQueue queue([&](CommitQueue::Batch batch) { store.Commit(batch); });
    const TxnWork refused = [](StoreTxn&) {};
    store.Fail(&refused);
    std::vector<TxnWork> others(8, [](StoreTxn&) {});
    std::atomic<int> othersFailed{0};
    bool refusedFailed = false;
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        CommitQueue::Job job;
        job.work = &refused;
        queue.Submit(job);
        refusedFailed = job.error != nullptr;
    });
    for (auto& work : others) {
        threads.emplace_back([&] {
            CommitQueue::Job job;
            job.work = &work;
            queue.Submit(job);
            othersFailed += job.error != nullptr;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_TRUE(refusedFailed);
    EXPECT_EQ(othersFailed, 0);

    // A commit that throws: its writes all fail, and the queue goes on.
    store.throwNext_ = true;
    const TxnWork lost = [](StoreTxn&) {};
    CommitQueue::Job failed;
    failed.work = &lost;
    queue.Submit(failed);
    ASSERT_TRUE(failed.error);
    EXPECT_THROW(std::rethrow_exception(failed.error), std::runtime_error);
    EXPECT_FALSE(store.Committed(&lost));
    const TxnWork after = [](StoreTxn&) {};
    CommitQueue::Job next;
    next.work = &after;
    queue.Submit(next);
    EXPECT_FALSE(next.error);
    EXPECT_TRUE(store.Committed(&after));
}

} // namespace
} // namespace OnlineService
