// PendingClears: stage clears on their way to the boards.
//
// A clear is kept in the store ("Wordlace.PendingClears") until the service
// has taken it, so clears made offline, or while the service is down, survive
// a restart and reach the boards once it is back. They are posted one at a
// time, oldest first, so none goes out twice at once; a stage waits once
// (a stage counts once per player). One the service refuses for good is
// logged and dropped, so it cannot hold up the others.
//
// Posting is tried when a clear is made, after each sign-in, and a minute
// after an attempt that did not get through. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace App {

class PendingClears {
public:
    static constexpr const char* kPrefKey = "Wordlace.PendingClears";
    static constexpr float kRetrySeconds = 60;

    struct Clear {
        std::string stage;
        long long seconds = 0;
        bool operator==(const Clear&) const = default;
    };

    // Keeps the clear, then posts what waits.
    static void Add(const std::string& stage, long long seconds);
    // Posts the waiting clears, unless a post is on its way already.
    static void Flush();
    // What waits, oldest first; a damaged store entry reads as nothing waiting.
    static std::vector<Clear> Waiting();

    // Forgets the post on its way and the retry (tests; the store stays).
    static void ResetForTests();
};

} // namespace App
