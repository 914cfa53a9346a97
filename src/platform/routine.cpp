/*
 * Runs coroutines and delayed calls for their owners from one process-wide state. StartRoutine
 * wraps a routine in a RoutineTask and resumes it at once; at a wait, BeginWait records what the
 * task waits for, and the passes in RunRoutines and RunEndOfFrame resume the tasks that are due.
 * Finished and stopped routines both end in Kill, which takes the task off the lookup lists and
 * destroys the coroutine frame, while CompactTasks frees the task itself later. Delayed calls sit
 * in a list of their own.
 */
#include "platform/routine.h"

#include "platform/frame_clock.h"
#include "platform/logger.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Platform {
namespace detail {

struct OwnerState {
    RoutineOwner* owner = nullptr;
    std::vector<RoutineTask*> tasks;
    std::unordered_map<std::string, std::function<void()>> invokables;
};

struct RoutineTask {
    uint64_t id = 0;
    OwnerState* owner = nullptr; // null once the owner is gone
    Routine::Handle root;
    std::coroutine_handle<> leaf; // the innermost routine, the one that waits
    WaitKind kind = WaitKind::NextFrame;
    double target = 0;      // game or real seconds the wait ends at
    double seconds = 0;     // the seconds asked for
    int64_t frame = 0;      // frame the wait began in
    uint64_t endPass = 0;   // end-of-frame pass the wait began in
    std::function<bool()> predicate;
    bool running = false;
    bool done = false;
    bool stopRequested = false;
    bool dead = false;
};

} // namespace detail

struct RoutineOwner::State : detail::OwnerState {};

namespace {

using detail::OwnerState;
using detail::RoutineTask;
using detail::WaitKind;

// owner is only compared, and only while gone is false: a cancelled entry can outlive its owner
// until RunDueCalls erases it.
struct DelayedCall {
    OwnerState* owner;
    std::string name; // empty for DelayCall
    std::function<void()> call;
    double due;
    double seconds;
    uint64_t seq;
    bool gone = false; // ran or cancelled
};

// tasks owns the tasks; byId and the owners' lists only point to them. Kill removes those pointers
// at once and counts the task in dead, but the task keeps its slot until CompactTasks.
struct SchedulerState {
    std::vector<std::unique_ptr<RoutineTask>> tasks; // in start order
    std::unordered_map<uint64_t, RoutineTask*> byId;
    uint64_t nextId = 1;
    uint64_t endPass = 0;
    size_t dead = 0;
    int walking = 0; // > 0 while a pass walks tasks by index
    std::vector<DelayedCall> calls;
    uint64_t nextCallSeq = 0;
    bool callsChanged = false;
};

// Never destroyed: owners held by statics (screens, managers) end their
// routines during exit, in any order with this one.
SchedulerState& Sched() {
    static SchedulerState* state = new SchedulerState();
    return *state;
}

// Times are compared with a margin a little above float rounding of the
// requested seconds, so WaitForSeconds{0.1f} lands on the frame it names.
bool Reached(double now, double target, double seconds) {
    // The margin is 1e-6 s up to one second and grows in proportion after that, to 1e-4 s for 100
    // seconds. 0.1f widens to about 0.1000000015, so six steps of 1/60 s still reach it.
    return now >= target - 1e-6 * std::max(1.0, seconds);
}

void CompactTasks() {
    SchedulerState& s = Sched();
    // Erasing would shift the indexes of a pass under way, so dead tasks wait until the outermost
    // pass ends.
    if (s.walking > 0 || s.dead == 0) return;
    std::erase_if(s.tasks, [](const std::unique_ptr<RoutineTask>& task) { return task->dead; });
    s.dead = 0;
}

void Kill(RoutineTask* task) {
    if (task->dead) return;
    if (task->running) {
        // Its own code is on the stack: end it at its next wait.
        task->stopRequested = true;
        return;
    }
    SchedulerState& s = Sched();
    task->dead = true;
    ++s.dead;
    s.byId.erase(task->id);
    if (task->owner) std::erase(task->owner->tasks, task);
    task->owner = nullptr;
    task->predicate = nullptr;
    // The exception lives in the promise, inside the frame, so it is logged before the frame is
    // destroyed.
    if (task->done && task->root.promise().exception) LogExceptionPtr("Routine failed", task->root.promise().exception);
    // Destroying the frame runs the routine's destructors, which may start or
    // stop routines; the task is already out of every list.
    const Routine::Handle root = std::exchange(task->root, {});
    if (root) root.destroy();
}

void Resume(RoutineTask* task) {
    task->running = true;
    task->leaf.resume();
    task->running = false;
    // The coroutine is suspended again here, so a stop asked for while it ran can now be carried
    // out.
    if (task->done || task->stopRequested) Kill(task);
}

bool IsDue(const RoutineTask& task, int64_t frame) {
    switch (task.kind) {
    case WaitKind::NextFrame: return frame > task.frame;
    // A wait of zero seconds is due at once, but a pass visits a task once, so a loop of such
    // waits turns once a pass.
    case WaitKind::Seconds: return Reached(Time::time(), task.target, task.seconds);
    case WaitKind::RealSeconds: return Reached(Time::realtimeSinceStartup(), task.target, task.seconds);
    case WaitKind::EndOfFrame: return false;
    // The frame test comes first, so the condition is not called in the frame its wait began; an
    // empty condition ends the wait.
    case WaitKind::Until: return frame > task.frame && (!task.predicate || task.predicate());
    case WaitKind::While: return frame > task.frame && (!task.predicate || !task.predicate());
    }
    return false;
}

// Walks the tasks present when the pass began; tasks started meanwhile wait
// for the next pass.
template <typename Due>
void WalkTasks(Due due) {
    SchedulerState& s = Sched();
    ++s.walking;
    // Walks by index up to a fixed count, because a resumed routine may start others and make the
    // vector reallocate.
    const size_t count = s.tasks.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineTask* task = s.tasks[i].get();
        if (task->dead || task->running) continue;
        bool ready = false;
        try {
            ready = due(*task);
        } catch (...) { // a WaitUntil/WaitWhile condition that throws ends its routine
            LogExceptionPtr("Routine wait failed", std::current_exception());
            Kill(task);
            continue;
        }
        if (ready) Resume(task);
    }
    --s.walking;
    CompactTasks();
}

void RunDueCalls() {
    SchedulerState& s = Sched();
    const double now = Time::time();
    std::vector<size_t> due;
    for (size_t i = 0; i < s.calls.size(); ++i) {
        const DelayedCall& c = s.calls[i];
        if (!c.gone && Reached(now, c.due, c.seconds)) due.push_back(i);
    }
    // Earliest due first, then the order of adding: calls due at 2.0 (seq 4), 2.0 (seq 5) and 1.5
    // (seq 6) run as 6, 4, 5.
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        return s.calls[a].due != s.calls[b].due ? s.calls[a].due < s.calls[b].due : s.calls[a].seq < s.calls[b].seq;
    });
    for (size_t index : due) {
        DelayedCall& c = s.calls[index]; // calls only grows while this runs
        if (c.gone) continue;
        // Marked and moved out before it runs: the call may add others, which can reallocate the
        // vector and leave c dangling.
        c.gone = true;
        const std::function<void()> call = std::move(c.call);
        RunGuarded("Delayed call failed", call);
    }
    std::erase_if(s.calls, [](const DelayedCall& c) { return c.gone; });
}

void AddCall(OwnerState* owner, std::string name, std::function<void()> call, float seconds) {
    SchedulerState& s = Sched();
    s.calls.push_back({owner, std::move(name), std::move(call), Time::time() + seconds, seconds, s.nextCallSeq++});
}

template <typename Match>
void CancelCalls(Match match) {
    for (DelayedCall& c : Sched().calls)
        if (!c.gone && match(c)) {
            // Only marked, since RunDueCalls may be holding indexes into the list; it skips the
            // entry and erases it at its end.
            c.gone = true;
            c.call = nullptr;
        }
}

} // namespace

namespace detail {

// Records where to resume and what for, which the passes read later. The target is set on the
// clock of the wait's own kind. False means there is no task to hold the wait.
bool BeginWait(RoutineTask* task, std::coroutine_handle<> leaf, WaitKind kind, double seconds,
               std::function<bool()> predicate) {
    if (!task) return false;
    task->leaf = leaf;
    task->kind = kind;
    task->frame = Time::frameCount();
    task->endPass = Sched().endPass;
    task->predicate = std::move(predicate);
    task->seconds = seconds;
    if (kind == WaitKind::Seconds) task->target = Time::time() + seconds;
    if (kind == WaitKind::RealSeconds) task->target = Time::realtimeSinceStartup() + seconds;
    return true;
}

void FinishTask(RoutineTask* task) noexcept {
    // Only a mark: Resume sees it when control comes back and has Kill destroy the frame.
    if (task) task->done = true;
}

} // namespace detail

RoutineOwner::RoutineOwner() : state_(std::make_unique<State>()) { state_->owner = this; }

RoutineOwner::~RoutineOwner() {
    // Routines go first, because destructors in their frames may still add delayed calls, which
    // CancelInvoke then catches.
    StopAllRoutines();
    CancelInvoke();
}

RoutineHandle RoutineOwner::StartRoutine(Routine routine) {
    if (!routine.valid()) {
        Debug::LogError("StartRoutine: the routine is empty (already started or moved from)");
        return {};
    }
    SchedulerState& s = Sched();
    auto task = std::make_unique<RoutineTask>();
    task->id = s.nextId++;
    task->owner = state_.get();
    task->root = routine.release();
    task->root.promise().task = task.get();
    task->leaf = task->root;
    RoutineTask* raw = task.get();
    // Listed everywhere before the first resume, so the routine can be found and stopped while its
    // first stretch runs.
    s.tasks.push_back(std::move(task));
    s.byId.emplace(raw->id, raw);
    state_->tasks.push_back(raw);
    const RoutineHandle handle{raw->id};
    // Runs at once up to its first wait.
    Resume(raw);
    // Clears up when many short routines start between passes: 65 dead of 100 tasks are compacted,
    // 65 of 200 are not.
    if (s.dead > 64 && s.dead * 2 > s.tasks.size()) CompactTasks();
    return handle;
}

void RoutineOwner::StopRoutine(RoutineHandle handle) {
    auto it = Sched().byId.find(handle.id);
    // Ids are not reused, so the handle of an ended routine finds nothing; another owner's routine
    // is left alone.
    if (it != Sched().byId.end() && it->second->owner == state_.get()) Kill(it->second);
}

void RoutineOwner::StopAllRoutines() {
    // Kill edits the list; a task stopped while running stays until its next wait.
    const std::vector<RoutineTask*> tasks = state_->tasks;
    for (RoutineTask* task : tasks) {
        Kill(task);
        // Cut loose from the owner, which may be destroyed while the routine is still on the
        // stack; byId keeps the task until Resume ends it.
        if (task->stopRequested) {
            std::erase(state_->tasks, task);
            task->owner = nullptr;
        }
    }
}

bool RoutineOwner::IsRunning(RoutineHandle handle) const {
    auto it = Sched().byId.find(handle.id);
    return it != Sched().byId.end() && it->second->owner == state_.get() && !it->second->stopRequested;
}

void RoutineOwner::RegisterInvokable(const std::string& name, std::function<void()> operation) {
    // Replacing an operation does not alter pending calls, as Invoke stored a copy of the
    // function.
    state_->invokables[name] = std::move(operation);
}

void RoutineOwner::Invoke(const std::string& name, float seconds) {
    auto it = state_->invokables.find(name);
    if (it == state_->invokables.end() || !it->second) {
        Debug::LogErrorf("Invoke: no operation named {}", name);
        return;
    }
    AddCall(state_.get(), name, it->second, seconds);
}

void RoutineOwner::CancelInvoke(const std::string& name) {
    CancelCalls([&](const DelayedCall& c) { return c.owner == state_.get() && c.name == name; });
}

void RoutineOwner::CancelInvoke() {
    CancelCalls([&](const DelayedCall& c) { return c.owner == state_.get(); });
}

bool RoutineOwner::IsInvoking(const std::string& name) const {
    const auto& calls = Sched().calls;
    return std::any_of(calls.begin(), calls.end(), [&](const DelayedCall& c) {
        return !c.gone && c.owner == state_.get() && c.name == name;
    });
}

void RoutineOwner::DelayCall(std::function<void()> call, float seconds) {
    if (!call) return;
    AddCall(state_.get(), {}, std::move(call), seconds);
}

void Scheduler::RunRoutines() {
    const int64_t frame = Time::frameCount();
    WalkTasks([frame](const RoutineTask& task) { return IsDue(task, frame); });
    // Comes after the routines, so a call they add with no delay runs in this step; one added by a
    // delayed call waits for the next.
    RunDueCalls();
}

size_t Scheduler::RunEndOfFrame() {
    SchedulerState& s = Sched();
    // With the counter at 7 this is pass 7 and the counter moves to 8: waits that recorded 7 or
    // less are due, and a routine that waits again during the pass records 8.
    const uint64_t pass = s.endPass++;
    size_t resumed = 0;
    WalkTasks([pass, &resumed](const RoutineTask& task) {
        const bool due = task.kind == WaitKind::EndOfFrame && task.endPass <= pass;
        resumed += due ? 1 : 0;
        return due;
    });
    return resumed;
}

RoutineWake Scheduler::NextWake() {
    RoutineWake wake;
    // Keeps the smaller time: waits ending at 12.5 and 12.0 give 12.0.
    auto earliest = [](std::optional<double>& at, double t) { at = at ? std::min(*at, t) : t; };
    for (const auto& task : Sched().tasks) {
        if (task->dead) continue;
        switch (task->kind) {
        case WaitKind::Seconds: earliest(wake.gameTime, task->target); break;
        case WaitKind::RealSeconds: earliest(wake.realTime, task->target); break;
        case WaitKind::Until:
        case WaitKind::While: wake.condition = true; break;
        default: wake.everyFrame = true; break;
        }
    }
    for (const DelayedCall& c : Sched().calls)
        if (!c.gone) earliest(wake.gameTime, c.due);
    return wake;
}

// Counts byId because tasks may still hold dead entries.
size_t Scheduler::LiveRoutineCount() { return Sched().byId.size(); }

} // namespace Platform
