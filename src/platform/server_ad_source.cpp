/*
 * Answers an advert request by asking the service on a worker thread and, when that cannot be
 * done, by handing the same request to the fallback source. Fetch queues the job; on the worker,
 * Load keeps the pause after a failure, while Ask waits for the token, sends the query, checks the
 * answer and loads the picture. The outcome then travels back through the main thread queue, where
 * either done or the fallback runs. stopping_ cuts the token wait short, and alive_ turns queued
 * results away once the source is gone.
 */
#include "platform/server_ad_source.h"

#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "platform/ad_answer.h"
#include "platform/http_client.h"
#include "platform/json.h"
#include "platform/logger.h"
#include "platform/main_thread_queue.h"
#include "platform/online_address.h"

namespace Platform {
namespace {

// A creative is a few short texts; anything longer is not one.
constexpr size_t kMaxAnswerBytes = 16 * 1024;

std::string_view GenderName(AdGender gender) {
    switch (gender) {
    case AdGender::Male: return "male";
    case AdGender::Female: return "female";
    case AdGender::Unknown: break;
    }
    return "unknown";
}

} // namespace

// pictures_ and addressAllowed_ read options_, not options, which has been moved from by then;
// options_ must stay declared before them. With a refused address the object still works: its
// loads go to the fallback.
ServerAdSource::ServerAdSource(Options options, AdCreativeSource& fallback)
    : options_(std::move(options)),
      fallback_(fallback),
      pictures_(AdPictureCache::Options{options_.cacheDir}),
      // The token goes to our own service's address only, never in clear across a network.
      addressAllowed_(IsAllowedServiceUrl(options_.baseUrl) && options_.baseUrl.ends_with('/')) {
    if (!addressAllowed_) Debug::LogError("[HouseAds] the service address is not allowed; the shipped adverts stand in");
}

// Both flags are set before the members go: worker_ is destroyed first, and results already posted
// to the main thread find alive_ false and touch nothing.
ServerAdSource::~ServerAdSource() {
    // A load still waiting for the sign-in gives up, so that leaving the game does not wait on it.
    stopping_ = true;
    *alive_ = false;
}

// The values are escaped, and the names of extras too, so a & or = in them cannot start another
// query value. A birthday of 7 March 2001 is written 2001-03-07.
std::string ServerAdSource::Query(const std::string& adUnitId, const AdRequest& request) {
    std::string query = "unit=" + UrlEscape(adUnitId);
    const auto add = [&query](std::string_view name, std::string_view value) {
        query += fmt::format("&{}={}", name, UrlEscape(value));
    };
    add("test_device", request.testDevice);
    add("keyword", request.keyword);
    add("gender", GenderName(request.gender));
    add("birthday", fmt::format("{:04}-{:02}-{:02}", request.birthday.year, request.birthday.month,
                                request.birthday.day));
    add("child_directed", request.childDirected ? "1" : "0");
    for (const auto& [name, value] : request.extras) add("extra." + UrlEscape(name), value);
    return query;
}

void ServerAdSource::Fetch(AdKind kind, const std::string& adUnitId, const AdRequest& request, const AdTexts& texts,
                           Done done) {
    // The job owns copies of its arguments, since the caller's references may be gone when the
    // worker gets to it. alive_ is copied as a shared pointer so that the flag outlives the
    // source.
    worker_.Post([this, kind, adUnitId, request, texts, done = std::move(done), alive = alive_]() mutable {
        Loaded loaded = Load(kind, adUnitId, request);
        MainThreadQueue::Post([this, kind, adUnitId, request, texts, done = std::move(done), alive,
                               loaded = std::move(loaded)]() mutable {
            // Checked before any member is used; after destruction done is dropped without being
            // called.
            if (!*alive) return;
            if (loaded.outcome == Outcome::Unreachable) {
                fallback_.Fetch(kind, adUnitId, request, texts, std::move(done));
                return;
            }
            done(std::move(loaded.creative));
        });
    });
}

std::optional<std::string> ServerAdSource::WaitForToken() const {
    // At start-up the first adverts are asked for while the sign-in is still under way.
    const auto deadline = created_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                         std::chrono::duration<double>(options_.signInWaitSeconds));
    // The token is asked for before the deadline is checked, so a late load still gets one try.
    // With a 5 second wait, a load starting 3 seconds after creation polls for about 2 more.
    while (true) {
        if (std::optional<std::string> token = options_.idToken ? options_.idToken() : std::nullopt) return token;
        if (stopping_ || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

ServerAdSource::Loaded ServerAdSource::Load(AdKind kind, const std::string& adUnitId, const AdRequest& request) {
    // retryAt_ starts at the clock's epoch, so the first load goes through. After a failure at
    // second 100 with a 60 second pause, loads until second 160 return here without a token wait
    // or a request.
    if (std::chrono::steady_clock::now() < retryAt_) return {Outcome::Unreachable, std::nullopt};
    Loaded loaded = Ask(kind, adUnitId, request);
    // NoFill and Refused start no pause, because the service did answer.
    if (loaded.outcome == Outcome::Unreachable) {
        retryAt_ = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(options_.retryAfterSeconds));
    }
    return loaded;
}

ServerAdSource::Loaded ServerAdSource::Ask(AdKind kind, const std::string& adUnitId, const AdRequest& request) {
    const std::string_view kindName = AdKindName(kind);
    const std::optional<std::string> token = addressAllowed_ ? WaitForToken() : std::nullopt;
    if (!token) {
        Debug::LogWarningf("[HouseAds] {} for unit {}: not signed in to the advert service; the shipped adverts stand in",
                           kindName, adUnitId);
        return {Outcome::Unreachable, std::nullopt};
    }
    HttpRequest http;
    http.method = "GET";
    http.url = fmt::format("{}ads/{}?{}", options_.baseUrl, kindName, Query(adUnitId, request));
    http.headers.emplace_back("Authorization", "Bearer " + *token);
    http.timeoutSeconds = options_.timeoutSeconds;
    http.maxBodyBytes = kMaxAnswerBytes;
    const HttpResponse response = SendHttp(http);
    if (response.tooLarge) {
        Debug::LogErrorf("[HouseAds] {} for unit {}: refused the service's answer: it is too large", kindName,
                         adUnitId);
        return {Outcome::Refused, std::nullopt};
    }
    // 401 and 403 count as unreachable, so the fallback answers and the pause starts; another 4xx
    // such as 404 falls through to Refused below and done gets nothing.
    if (!response.error.empty() || response.status == 0 || response.status >= 500 || response.status == 401 ||
        response.status == 403) {
        Debug::LogWarningf("[HouseAds] {} for unit {}: the advert service cannot be reached ({}); the shipped adverts "
                           "stand in",
                           kindName, adUnitId,
                           response.error.empty() ? fmt::format("status {}", response.status) : response.error);
        return {Outcome::Unreachable, std::nullopt};
    }
    if (response.status == 204) {
        Debug::Logf("[HouseAds] {} for unit {}: no advert to show", kindName, adUnitId);
        return {Outcome::NoFill, std::nullopt};
    }
    if (response.status != 200) {
        Debug::LogErrorf("[HouseAds] {} for unit {}: the advert service answered status {}", kindName, adUnitId,
                         response.status);
        return {Outcome::Refused, std::nullopt};
    }
    AdAnswer parsed = ParseAdAnswer(response.body, kind);
    if (!parsed.creative) {
        Debug::LogErrorf("[HouseAds] {} for unit {}: refused the service's advert: {}", kindName, adUnitId,
                         parsed.fault);
        return {Outcome::Refused, std::nullopt};
    }
    AdCreative& creative = *parsed.creative;
    const std::optional<std::string> file = pictures_.Fetch(creative.picture);
    creative.sprite = file ? Sprite::FromFile(*file, options_.maxPictureSide) : nullptr;
    if (!creative.sprite) {
        // Dropped from the cache, so a later load is not handed the same unusable file.
        if (file) pictures_.Forget(*file);
        Debug::LogErrorf("[HouseAds] {} for unit {}: refused {}: its picture cannot be shown", kindName, adUnitId,
                         creative.id);
        return {Outcome::Refused, std::nullopt};
    }
    Debug::Logf("[HouseAds] {} for unit {}: {} from the advert service", kindName, adUnitId, creative.id);
    return {Outcome::Creative, std::move(parsed.creative)};
}

} // namespace Platform
