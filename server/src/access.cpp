/*
 * Grants in order from widest to narrowest and ends in refusal, so an area not named here stays
 * closed to users; the size test must precede the segment lookups.
 */
#include "access.h"

namespace OnlineService {

bool Allowed(const Caller& caller, Verb verb, const TreePath& path) {
    if (caller.role == Role::Operator) {
        return true;
    }
    if (caller.role != Role::User || caller.uid.empty() || path.segments.size() < 2 || path.segments[1] != caller.uid) {
        return false;
    }
    const std::string& area = path.segments[0];
    if (area == "users") {
        return true;
    }
    if (area == "messages") {
        return verb == Verb::Read || verb == Verb::Remove;
    }
    return false;
}

} // namespace OnlineService
