// Group commit for a store with one writing connection, run on the request
// threads themselves. A write that finds the connection free commits at
// once. Writes that arrive while a commit runs gather in a queue: the first
// of them watches for the connection to come free and then commits the whole
// group, its own write among them, in one transaction; the others sleep
// until it has. Every write is acknowledged only after the commit it was in.
//
// No thread waits to be woken before a commit can start: the next group's
// committer is already running when the one before it ends, and it is woken
// only when the commit ahead took longer than its short watch. Waking the
// sleepers happens after the connection is handed on, off the path of the
// next commit.
#pragma once

#include "storage.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace OnlineService {

class CommitQueue {
public:
    struct Job {
        const TxnWork* work = nullptr;
        std::exception_ptr error;   // set by the commit function when it failed
        std::atomic<std::uint32_t> state{0};
    };
    using Batch = std::span<Job* const>;
    // Runs every job of a batch in one transaction, setting `error` on those
    // that failed; jobs without an error are durable when it returns.
    using CommitFunction = std::function<void(Batch)>;

    explicit CommitQueue(CommitFunction commit) : commit_(std::move(commit)) {}

    // Returns once `job` is committed, or failed with job.error set.
    void Submit(Job& job);

private:
    void Lead(Batch batch);
    void AwaitConnection();
    void Release();
    static void AwaitDone(Job& job);
    static void MarkDone(Job& job);

    const CommitFunction commit_;
    std::mutex mutex_;
    std::vector<Job*> queue_;
    std::atomic<bool> busy_{false};            // a batch is committing; set under mutex_
    std::atomic<std::uint32_t> releases_{0};   // futex word, bumped at each hand-over
    std::atomic<bool> nextAsleep_{false};      // the next committer sleeps on releases_
};

} // namespace OnlineService
