#include "platform/main_thread_queue.h"

#include "platform/logger.h"

#include <mutex>
#include <vector>

namespace Platform {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
    std::function<void()> waker;
};

// Never destroyed: a worker that finishes while the program exits may still
// post, after the statics built before the queue's first use are gone.
Queue& TheQueue() {
    static Queue* queue = new Queue;
    return *queue;
}

} // namespace

void MainThreadQueue::Post(std::function<void()> work) {
    if (!work) return;
    Queue& q = TheQueue();
    std::function<void()> waker;
    {
        std::lock_guard lock(q.mutex);
        q.work.push_back(std::move(work));
        waker = q.waker;
    }
    if (waker) waker();
}

void MainThreadQueue::SetWaker(std::function<void()> waker) {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    q.waker = std::move(waker);
}

size_t MainThreadQueue::Drain() {
    Queue& q = TheQueue();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(q.mutex);
        batch.swap(q.work);
    }
    for (const auto& work : batch) RunGuarded("Main-thread work failed", work);
    return batch.size();
}

size_t MainThreadQueue::Pending() {
    Queue& q = TheQueue();
    std::lock_guard lock(q.mutex);
    return q.work.size();
}

} // namespace Platform
