/*
 * Hands jobs from callers to one thread through a queue guarded by mutex_. changed_ signals both
 * new work to Run and finished work to WaitIdle, so each change notifies all waiters.
 */
#include "platform/worker_thread.h"

#include "platform/logger.h"
#include "platform/thread_state.h"

namespace Platform {

// thread_ is declared last, so the mutex, queue and flags exist before Run starts using them.
WorkerThread::WorkerThread(const char* name) : name_(name), thread_([this] { Run(); }) {}

WorkerThread::~WorkerThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void WorkerThread::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void WorkerThread::WaitIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void WorkerThread::Run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            ReleaseThreadState(); // a job may have decoded a picture here
            return;
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Unlocked while the job runs, so Post works meanwhile, even from the job itself.
        lock.unlock();
        RunGuarded(name_, job);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace Platform
