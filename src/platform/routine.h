// Frame routines: C++20 coroutines resumed by the frame loop.
//
//   Routine Co_Blink(Node* n) {
//       while (true) { n->SetActive(!n->activeSelf()); co_await WaitForSeconds{0.5f}; }
//   }
//   owner.StartRoutine(Co_Blink(node));
//
// A routine runs at once up to its first co_await (as the phone engine does),
// then is resumed by the frame loop when its wait is over. A routine belongs to
// the RoutineOwner that started it: stopping it by handle, StopAllRoutines or
// destroying the owner ends it (its frame is destroyed; no code after the
// co_await runs). Awaiting another Routine runs that routine to its end first.
//
// Awaitables and the frame on which they resume (fixed step, 1/60 s):
//   NextFrame                 the next frame's routine step
//   WaitForSeconds{s}         the first routine step whose game time >= start + s
//                             (WaitForSeconds{1} started on frame 0 resumes on frame 60)
//   WaitForSecondsRealtime{s} the same on the real-time clock
//   EndOfFrame                after drawing of the current frame
//   WaitUntil{pred}           the first routine step at which pred() is true
//                             (checked from the next frame on)
//   WaitWhile{pred}           the first routine step at which pred() is false
// Main thread only.
//
// GCC 12 has mis-built a capturing lambda temporary inside a co_await
// expression (seen as SIGBUS); name the wait first:
//   Platform::WaitWhile wait{[flag] { return *flag; }};
//   co_await wait;
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Platform {

struct WaitForSeconds { float seconds; };
struct WaitForSecondsRealtime { float seconds; };
struct NextFrame {};
struct EndOfFrame {};
struct WaitUntil { std::function<bool()> predicate; };
struct WaitWhile { std::function<bool()> predicate; };

class Routine;
class RoutineOwner;

// Identifies a started routine; a default handle refers to nothing.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// The coroutine type. Move-only; a Routine not yet started owns its frame.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept;
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release();

    // co_await routine: runs it to its end, then resumes the awaiting routine
    // in the same step.
    struct Awaiter;
    Awaiter operator co_await() && noexcept;

private:
    Handle handle_{};
};

// Base of everything that starts routines or delayed calls.
class RoutineOwner {
public:
    RoutineOwner();
    virtual ~RoutineOwner();
    RoutineOwner(const RoutineOwner&) = delete;
    RoutineOwner& operator=(const RoutineOwner&) = delete;

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRunning(RoutineHandle handle) const;

    // Delayed calls of a named operation: Invoke calls the operation
    // registered under name after `seconds` of game time. Calling an
    // unregistered name logs an error and does nothing.
    void RegisterInvokable(const std::string& name, std::function<void()> operation);
    void Invoke(const std::string& name, float seconds);
    // Cancels every pending call of name; CancelInvoke() cancels all of this owner's.
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // Delayed call of any function (AppCommon::DelayCall is built on it).
    void DelayCall(std::function<void()> call, float seconds);

private:
    struct State;
    std::unique_ptr<State> state_;
    friend class Scheduler;
};

// When routines and delayed calls next need a frame.
struct RoutineWake {
    bool everyFrame = false;         // a routine waits for the next frame or the end of one
    bool condition = false;          // a routine waits until a condition holds (WaitUntil, WaitWhile)
    std::optional<double> gameTime;  // the earliest wait for seconds or delayed call
    std::optional<double> realTime;  // the earliest wait for real seconds
};

// The process-wide scheduler the frame loop steps. Game code does not call it.
class Scheduler {
public:
    // Step 3 of a frame: resume due routines and run due delayed calls.
    static void RunRoutines();
    // Step 5b: resume routines waiting for the end of the frame; how many ran.
    static size_t RunEndOfFrame();
    static size_t LiveRoutineCount();
    static RoutineWake NextWake();
};

} // namespace Platform

#include "platform/routine_impl.h"
