#include "commit_queue.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>

namespace OnlineService {

namespace {

// About the longest an ordinary group commit takes; a committer that waits
// longer than this for the one ahead (a checkpoint's sync, a huge write)
// sleeps instead of keeping a CPU busy.
constexpr auto kWatch = std::chrono::microseconds(200);

enum : std::uint32_t { kWaiting = 0, kSleeping = 1, kDone = 2 };

void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected) {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<std::uint32_t>& word, int count) {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

static_assert(std::atomic<std::uint32_t>::is_always_lock_free && sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

} // namespace

void CommitQueue::Submit(Job& job) {
    bool alone = false;
    bool next = false;
    {
        std::lock_guard lock(mutex_);
        alone = !busy_ && queue_.empty();
        if (alone) {
            busy_ = true;
        } else {
            queue_.push_back(&job);
            next = queue_.size() == 1;
        }
    }
    if (alone) {
        Job* const batch[] = {&job};
        Lead(batch);
        return;
    }
    if (!next) {
        AwaitDone(job);
        return;
    }
    AwaitConnection();
    std::vector<Job*> batch;
    {
        std::lock_guard lock(mutex_);
        busy_ = true;
        batch.swap(queue_); // the next arrival becomes the next committer
    }
    Lead(batch);
}

void CommitQueue::Lead(Batch batch) {
    try {
        commit_(batch);
    } catch (...) {
        for (Job* job : batch) {
            if (!job->error) {
                job->error = std::current_exception();
            }
        }
    }
    Release();
    for (Job* job : batch) {
        MarkDone(*job);
    }
}

// Only the first job of the queue waits here, so at most one thread watches.
void CommitQueue::AwaitConnection() {
    const auto until = std::chrono::steady_clock::now() + kWatch;
    unsigned spins = 0;
    while (busy_.load(std::memory_order_acquire)) {
        // The clock is read now and then only: it costs more than a look.
        if (++spins % 32 != 0 || std::chrono::steady_clock::now() < until) {
            CpuRelax();
            continue;
        }
        const std::uint32_t seen = releases_.load();
        nextAsleep_.store(true);
        if (busy_.load()) {
            FutexWait(releases_, seen);
        }
    }
    nextAsleep_.store(false, std::memory_order_relaxed);
}

void CommitQueue::Release() {
    busy_.store(false);
    releases_.fetch_add(1);
    if (nextAsleep_.exchange(false)) {
        FutexWake(releases_, 1);
    }
}

void CommitQueue::AwaitDone(Job& job) {
    std::uint32_t expected = kWaiting;
    if (!job.state.compare_exchange_strong(expected, kSleeping, std::memory_order_acquire)) {
        return; // already done
    }
    while (job.state.load(std::memory_order_acquire) != kDone) {
        FutexWait(job.state, kSleeping);
    }
}

void CommitQueue::MarkDone(Job& job) {
    // The job's owner may return (and its job go) as soon as it sees kDone;
    // a wake-up call after that at most wakes some other futex early, which
    // every futex user allows for.
    std::atomic<std::uint32_t>& state = job.state;
    if (state.exchange(kDone, std::memory_order_release) == kSleeping) {
        FutexWake(state, 1);
    }
}

} // namespace OnlineService
