// The inner workings of frame routines, apart from routine.h so that header
// reads as the contract. Included by routine.h only.
#pragma once

#include <exception>
#include <utility>

namespace Platform {

namespace detail {

struct RoutineTask;

enum class WaitKind : uint8_t { NextFrame, Seconds, RealSeconds, EndOfFrame, Until, While };

// Records that the task's innermost routine (leaf) waits; false (no wait, the
// routine goes on) when the routine was never started by an owner.
bool BeginWait(RoutineTask* task, std::coroutine_handle<> leaf, WaitKind kind, double seconds,
               std::function<bool()> predicate);
// The task's outermost routine has reached its end.
void FinishTask(RoutineTask* task) noexcept;

} // namespace detail

struct Routine::promise_type {
    detail::RoutineTask* task = nullptr;
    // The routine that awaits this one, resumed when this one ends.
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    // Started routines are resumed at once by StartRoutine or by the awaiting routine.
    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle self) noexcept {
            promise_type& promise = self.promise();
            if (promise.continuation) return promise.continuation;
            detail::FinishTask(promise.task);
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { exception = std::current_exception(); }

    struct WaitAwaiter {
        detail::WaitKind kind;
        double seconds = 0;
        std::function<bool()> predicate;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(Handle self) {
            return detail::BeginWait(self.promise().task, self, kind, seconds, std::move(predicate));
        }
        void await_resume() const noexcept {}
    };

    WaitAwaiter await_transform(NextFrame) { return {detail::WaitKind::NextFrame, 0, {}}; }
    WaitAwaiter await_transform(EndOfFrame) { return {detail::WaitKind::EndOfFrame, 0, {}}; }
    WaitAwaiter await_transform(WaitForSeconds wait) { return {detail::WaitKind::Seconds, wait.seconds, {}}; }
    WaitAwaiter await_transform(WaitForSecondsRealtime wait) {
        return {detail::WaitKind::RealSeconds, wait.seconds, {}};
    }
    WaitAwaiter await_transform(WaitUntil wait) { return {detail::WaitKind::Until, 0, std::move(wait.predicate)}; }
    WaitAwaiter await_transform(WaitWhile wait) { return {detail::WaitKind::While, 0, std::move(wait.predicate)}; }
    Routine::Awaiter await_transform(Routine&& routine) noexcept;
};

// Owns the awaited routine's frame for as long as the awaiting routine waits on it.
struct Routine::Awaiter {
    Handle child;

    explicit Awaiter(Handle handle) noexcept : child(handle) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() {
        if (child) child.destroy();
    }

    bool await_ready() const noexcept { return !child; }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        child.promise().continuation = parent;
        child.promise().task = parent.promise().task;
        return child;
    }
    // A failure inside the awaited routine ends the awaiting one too.
    void await_resume() const {
        if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
    }
};

inline Routine::Awaiter Routine::promise_type::await_transform(Routine&& routine) noexcept {
    return std::move(routine).operator co_await();
}

inline Routine::Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}

inline Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

inline Routine::~Routine() {
    if (handle_) handle_.destroy();
}

inline Routine::Handle Routine::release() { return std::exchange(handle_, {}); }

inline Routine::Awaiter Routine::operator co_await() && noexcept { return Awaiter(release()); }

} // namespace Platform
