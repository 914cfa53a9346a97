// House adverts from our own online service: GET <service>/ads/<kind> as the
// signed-in player (the ID token of the online client), with the ad unit and
// the request's options as query values, and the creative's picture from the
// picture cache. Loads run on a worker thread; done runs on the main thread.
//
// 204 (no campaign of the kind) is no fill: done gets nothing. An answer that
// is no creative (not JSON, too large, a member missing or out of range, a
// picture that is not a PNG or JPEG) is refused with a logged line: done gets
// nothing. When the service cannot be reached (no sign-in within the wait
// after start-up, no answer, a server error, the token refused) the fallback
// source answers, and goes on answering for a while without asking the
// service, so that a queue of loads does not wait on it one after another.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ad_creative.h"
#include "platform/ad_picture_cache.h"
#include "platform/worker_thread.h"

namespace Platform {

class ServerAdSource : public AdCreativeSource {
public:
    struct Options {
        std::string baseUrl;  // the service's root, ending with "/"
        // The signed-in player's token; none before the sign-in. Called on the worker.
        std::function<std::optional<std::string>()> idToken;
        std::string cacheDir;
        long timeoutSeconds = 5;
        double signInWaitSeconds = 5;   // counted from the source's creation
        double retryAfterSeconds = 60;  // after the service could not be reached
        int maxPictureSide = 2048;
    };

    ServerAdSource(Options options, AdCreativeSource& fallback);
    ~ServerAdSource() override;

    void Fetch(AdKind kind, const std::string& adUnitId, const AdRequest& request, const AdTexts& texts,
               Done done) override;

    // Returns once every load started so far has ended (tests).
    void WaitIdle() { worker_.WaitIdle(); }

    // The query of a load: the unit and the request's options, escaped.
    static std::string Query(const std::string& adUnitId, const AdRequest& request);

private:
    enum class Outcome { Creative, NoFill, Refused, Unreachable };
    struct Loaded {
        Outcome outcome = Outcome::NoFill;
        std::optional<AdCreative> creative;
    };
    // Worker thread only: Load skips the service for a while after it could not be reached.
    Loaded Load(AdKind kind, const std::string& adUnitId, const AdRequest& request);
    Loaded Ask(AdKind kind, const std::string& adUnitId, const AdRequest& request);
    std::optional<std::string> WaitForToken() const;

    const Options options_;
    AdCreativeSource& fallback_;
    AdPictureCache pictures_;
    const bool addressAllowed_;
    std::atomic<bool> stopping_{false};
    const std::chrono::steady_clock::time_point created_ = std::chrono::steady_clock::now();
    // Worker only: until when the service is not asked.
    std::chrono::steady_clock::time_point retryAt_{};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Last: destroyed first, so loads under way end while the rest lives.
    WorkerThread worker_{"Advert load failed"};
};

} // namespace Platform
