/*
 * Keeps two process-wide lists, clips and links, behind one switch. Each report passes through
 * Record, which drops it while recording is off; a take hands a whole list to the caller and
 * leaves it empty.
 */
#include "platform/activity_log.h"

namespace Platform {
namespace {

// Enough for any one step of a script; older entries go first.
constexpr size_t kMaxEntries = 4096;

struct LogState {
    bool enabled = false;
    std::vector<std::string> played;
    std::vector<std::string> opened;
};

LogState& State() {
    static LogState state;
    return state;
}

void Record(std::vector<std::string>& list, std::string_view entry) {
    if (!State().enabled) return;
    // At the cap one entry goes for each that comes, so the 4097th pushes out the first.
    if (list.size() >= kMaxEntries) list.erase(list.begin());
    list.emplace_back(entry);
}

std::vector<std::string> Take(std::vector<std::string>& list) {
    std::vector<std::string> out = std::move(list);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    list.clear();
    return out;
}

} // namespace

void ActivityLog::Enable(bool enabled) {
    State().enabled = enabled;
    if (!enabled) {
        State().played.clear();
        State().opened.clear();
    }
}

bool ActivityLog::enabled() { return State().enabled; }
void ActivityLog::SoundPlayed(std::string_view clip) { Record(State().played, clip); }
void ActivityLog::LinkOpened(std::string_view url) { Record(State().opened, url); }
std::vector<std::string> ActivityLog::TakePlayed() { return Take(State().played); }
std::vector<std::string> ActivityLog::TakeOpened() { return Take(State().opened); }

} // namespace Platform
