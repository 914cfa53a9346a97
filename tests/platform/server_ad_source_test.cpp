// House adverts from our own service, against a stand-in service on a
// loopback port: what a load asks (the unit, the request's options, the
// token, nothing else), the picture kept in the cache, 204 as no fill, the
// shipped catalogue while the service cannot be reached, and answers that are
// no creative refused with a logged line.
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "platform/ad_picture_cache.h"
#include "platform/json.h"
#include "platform/main_thread_queue.h"
#include "platform/server_ad_source.h"
#include "platform/test_support.h"

namespace {

using namespace Platform;
namespace fs = std::filesystem;

// A real PNG, because a load has to decode it into a sprite; the damaged pictures further down are
// made from it too.
const std::string kPicture = PlatformTest::ReadAll(std::string(WORDLACE_SOURCE_ASSETS) + "/texture/ad_reward_coins.png");

// The service's answer to GET /ads/<kind>, and pictures by name.
class StandInService {
public:
    StandInService() {
        server_.Get(R"(/ads/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            // httplib runs the handlers on its own threads while the test changes the answer and
            // reads the recorded requests, so each access to the shared members takes the lock.
            std::lock_guard lock(mutex_);
            adRequests_.push_back(req);
            res.status = status_;
            // A body goes out only with status 200: a case that sets 503 along with a campaign
            // sends the status alone.
            if (status_ == 200) res.set_content(body_, "application/json");
        });
        server_.Get(R"(/pictures/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            pictureRequests_.push_back(req);
            // matches[1] is the part of the path caught by the group, so /pictures/coins looks up
            // coins.
            const auto it = pictures_.find(req.matches[1].str());
            if (it == pictures_.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "image/png");
        });
        // Binding comes before the thread starts, so the port is known when the constructor
        // returns. The wait after it makes sure the server is running before a test sends a
        // request or the destructor stops it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~StandInService() {
        // stop() makes listen_after_bind return; without it the join would wait for ever. The join
        // then has to finish before the members used by the handlers are destroyed.
        server_.stop();
        thread_.join();
    }
    // Ends with a slash, so paths such as pictures/coins are appended without one.
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    void Answer(int status, std::string body = {}) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }
    void AddPicture(const std::string& name, std::string bytes) {
        std::lock_guard lock(mutex_);
        pictures_[name] = std::move(bytes);
    }
    // Returns a copy made under the lock, so the caller can read it while further requests are
    // recorded.
    std::vector<httplib::Request> AdRequests() {
        std::lock_guard lock(mutex_);
        return adRequests_;
    }
    std::vector<httplib::Request> PictureRequests() {
        std::lock_guard lock(mutex_);
        return pictureRequests_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    int status_ = 204;
    std::string body_;
    std::map<std::string, std::string> pictures_;
    std::vector<httplib::Request> adRequests_, pictureRequests_;
};

// The shipped catalogue as the fallback sees it: it only counts its loads.
struct ShippedStandIn : AdCreativeSource {
    int fetches = 0;
    void Fetch(AdKind kind, const std::string&, const AdRequest&, const AdTexts&, Done done) override {
        ++fetches;
        AdCreative creative;
        creative.id = "shipped";
        creative.kind = kind;
        creative.title = "Shipped";
        done(creative);
    }
};

std::string Campaign(const std::string& picture, const std::string& kind = "rewarded") {
    OrderedJson c = {{"id", 7},   {"kind", kind},  {"title", "Double coins"}, {"text", "Watch and win"},
                     {"link", "https://example.org/coins"}, {"picture", picture}, {"weight", 1}, {"impressions", 3}};
    // A banner carries no length, so the field is added for rewarded adverts only; one test erases
    // it again to have the advert refused.
    if (kind == "rewarded") c["seconds"] = 5;
    return c.dump();
}

class ServerAdSourceTest : public ::testing::Test {
protected:
    ServerAdSourceTest() { service.AddPicture("coins", kPicture); }

    std::unique_ptr<ServerAdSource> Source(std::string url, std::optional<std::string> token = "token-1",
                                           double retryAfterSeconds = 60) {
        ServerAdSource::Options options{std::move(url), [token] { return token; }, cache.File("ads")};
        // The tests' token callback answers at once, so a short sign-in wait is enough and keeps
        // the case without a token quick. The default retry pause of 60 s is longer than a test,
        // so a source that has missed once stays away from the service unless a test passes a
        // shorter pause.
        options.signInWaitSeconds = 0.2;
        options.retryAfterSeconds = retryAfterSeconds;
        return std::make_unique<ServerAdSource>(options, shipped);
    }
    // One load to its end, its answer handed over on the main thread.
    std::optional<AdCreative> Load(ServerAdSource& source, AdKind kind = AdKind::Rewarded) {
        AdRequest request;
        // These values are made up to be recognised again in the query of the recorded request.
        request.testDevice = "0123456789ABCDEF0123456789ABCDEF";
        request.keyword = "game";
        request.birthday = DateTime{1985, 1, 1, 0, 0, 0};
        request.extras = {{"color_bg", "9B30FF"}, {"npa", "1"}};
        std::optional<AdCreative> got;
        bool answered = false;
        // The callback writes to locals through references, so it must have run before Load
        // returns.
        source.Fetch(kind, "house.rewarded", request, AdTexts{}, [&](std::optional<AdCreative> creative) {
            answered = true;
            got = std::move(creative);
        });
        // The order matters: WaitIdle lets the source finish its work, and only then can Drain run
        // the answer waiting in the main-thread queue. Draining first could find the queue empty
        // and leave the load unanswered.
        source.WaitIdle();
        MainThreadQueue::Drain();
        EXPECT_TRUE(answered) << "every load is answered";
        return got;
    }
    std::string Picture(const std::string& name) const { return service.Url() + "pictures/" + name; }

    StandInService service;
    ShippedStandIn shipped;
    PlatformTest::TempDir cache;
};

TEST_F(ServerAdSourceTest, ALoadAsksWithTheUnitAndTheRequestOptionsAsThePlayerAndKeepsThePicture) {
    PlatformTest::LogRecorder log;
    service.Answer(200, Campaign(Picture("coins")));
    auto source = Source(service.Url());
    const std::optional<AdCreative> creative = Load(*source);

    ASSERT_TRUE(creative.has_value());
    EXPECT_EQ(creative->title, "Double coins");
    EXPECT_EQ(creative->text, "Watch and win");
    EXPECT_EQ(creative->link, "https://example.org/coins");
    EXPECT_EQ(creative->seconds, 5);
    ASSERT_NE(creative->sprite, nullptr);
    EXPECT_GT(creative->sprite->width(), 0);
    EXPECT_EQ(shipped.fetches, 0);

    const auto asked = service.AdRequests();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].path, "/ads/rewarded");
    EXPECT_EQ(asked[0].get_header_value("Authorization"), "Bearer token-1");
    // Gender and child_directed were not set in Load, so their defaults are sent as well. The
    // extras get the prefix extra., and the birthday is written as year, month and day with
    // leading zeros. As whole maps are compared, one more parameter fails the test just like a
    // missing one.
    const std::map<std::string, std::string> expected = {
        {"unit", "house.rewarded"}, {"test_device", "0123456789ABCDEF0123456789ABCDEF"},
        {"keyword", "game"},        {"gender", "unknown"},
        {"birthday", "1985-01-01"}, {"child_directed", "0"},
        {"extra.color_bg", "9B30FF"}, {"extra.npa", "1"}};
    std::map<std::string, std::string> sent(asked[0].params.begin(), asked[0].params.end());
    EXPECT_EQ(sent, expected) << "the unit and the request's options, nothing more";
    bool unitLogged = false;
    for (const auto& line : log.lines) unitLogged = unitLogged || line.message.find("house.rewarded") != std::string::npos;
    EXPECT_TRUE(unitLogged);

    // The picture went without the token, and a second load takes it from the cache.
    ASSERT_EQ(service.PictureRequests().size(), 1u);
    EXPECT_FALSE(service.PictureRequests()[0].has_header("Authorization"));
    ASSERT_TRUE(Load(*source).has_value());
    EXPECT_EQ(service.AdRequests().size(), 2u);
    EXPECT_EQ(service.PictureRequests().size(), 1u) << "kept in the cache";
}

TEST_F(ServerAdSourceTest, NoCampaignIsNoFillAndTheCatalogueIsNotAsked) {
    service.Answer(204);
    auto source = Source(service.Url());
    EXPECT_FALSE(Load(*source, AdKind::Banner).has_value());
    EXPECT_EQ(shipped.fetches, 0);
}

TEST_F(ServerAdSourceTest, TheShippedCatalogueStandsInWhileTheServiceCannotBeReached) {
    const struct {
        const char* why;
        int status;  // 0: nothing listens
        std::optional<std::string> token;
    } cases[] = {{"nothing listens", 0, "token-1"},
                 {"a server error", 503, "token-1"},
                 {"the token refused", 401, "token-1"},
                 {"no sign-in", 200, std::nullopt}};
    for (const auto& c : cases) {
        shipped.fetches = 0;
        service.Answer(c.status, Campaign(Picture("coins")));
        // Each case needs a source of its own: after a miss a source leaves the service alone for
        // a while, so a shared one would pass the later cases without asking. In the case without
        // a sign-in the service would answer with a good campaign, so only the missing token can
        // lead to the catalogue.
        auto source = Source(c.status == 0 ? "http://127.0.0.1:1/" : service.Url(), c.token);
        const std::optional<AdCreative> creative = Load(*source);
        ASSERT_TRUE(creative.has_value()) << c.why;
        EXPECT_EQ(creative->id, "shipped") << c.why;
        EXPECT_EQ(shipped.fetches, 1) << c.why;
    }
    // The token never crosses a network in clear.
    shipped.fetches = 0;
    // Plain http is accepted for the loopback address used by the other tests, but not for another
    // host: this load goes to the catalogue.
    auto plain = Source("http://example.org/");
    EXPECT_EQ(Load(*plain)->id, "shipped");
}

TEST_F(ServerAdSourceTest, AfterAMissTheServiceIsLeftAloneForAWhileThenAskedAgain) {
    service.Answer(503);
    // The pause is 0.3 s, and the sleep of 350 ms below goes just beyond it.
    auto source = Source(service.Url(), "token-1", 0.3);
    const size_t before = service.AdRequests().size();
    EXPECT_EQ(Load(*source)->id, "shipped");
    // A load of another kind is held back as well, so the pause belongs to the source and not to
    // the kind of advert.
    EXPECT_EQ(Load(*source, AdKind::Banner)->id, "shipped");
    EXPECT_EQ(service.AdRequests().size(), before + 1) << "the second load did not wait on the service";
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    service.Answer(200, Campaign(Picture("coins")));
    const std::optional<AdCreative> back = Load(*source);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->title, "Double coins");
}

// Writes a false size into a copy of the real picture. In a PNG the width stands in bytes 16 to 19
// and the height in 20 to 23, after the 8-byte signature and the length and type of the first
// chunk. Both are big-endian, so i = 0 takes the top byte: 100000 becomes 00 01 86 A0.
std::string PngHeaderClaiming(uint32_t width, uint32_t height) {
    std::string png = kPicture;
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    return png;
}

TEST_F(ServerAdSourceTest, AnAnswerThatIsNoCreativeIsRefusedWithALoggedLine) {
    service.AddPicture("text", "<html>not a picture</html>");
    service.AddPicture("huge", PngHeaderClaiming(100000, 100000));
    // Half the file still starts with a good header, so the damage shows only when the image data
    // is read.
    service.AddPicture("cut", kPicture.substr(0, kPicture.size() / 2));
    // 3 MiB of filler, meant to be refused for its size.
    service.AddPicture("heavy", std::string(3u << 20, 'x'));
    // The altered campaigns start from a good one and change a single field, so a refusal can be
    // put down to that field.
    OrderedJson longTitle = OrderedJson::parse(Campaign(Picture("coins")));
    longTitle["title"] = std::string(500, 'a');
    OrderedJson scriptLink = OrderedJson::parse(Campaign(Picture("coins")));
    scriptLink["link"] = "javascript:alert(1)";
    OrderedJson noSeconds = OrderedJson::parse(Campaign(Picture("coins")));
    noSeconds.erase("seconds");
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"a huge answer", "{\"title\":\"" + std::string(1u << 20, 'a') + "\"}"},
        {"broken JSON", "{\"id\": 7, \"title\": "},
        {"not an object", "[1, 2, 3]"},
        {"no id", R"({"kind":"rewarded","title":"t"})"},
        {"another kind", Campaign(Picture("coins"), "banner")},
        {"a title far too long", longTitle.dump()},
        {"a link that is no web address", scriptLink.dump()},
        {"a rewarded advert of no length", noSeconds.dump()},
        {"a picture that is not one", Campaign(Picture("text"))},
        {"a picture claiming 100000 x 100000", Campaign(Picture("huge"))},
        {"a picture cut short", Campaign(Picture("cut"))},
        {"a picture too large to download", Campaign(Picture("heavy"))},
        {"a picture that is not there", Campaign(Picture("missing"))},
    };
    // One source serves all the cases. A refused answer must not count as a miss, or the following
    // loads would get the shipped creative and fail the check for an empty result.
    auto source = Source(service.Url());
    for (const auto& c : cases) {
        // A new recorder for each case, so an error logged by an earlier one cannot satisfy the
        // count.
        PlatformTest::LogRecorder log;
        service.Answer(200, c.body);
        EXPECT_FALSE(Load(*source).has_value()) << c.what;
        EXPECT_GE(log.Count(LogType::Error), 1u) << c.what;
    }
    EXPECT_EQ(shipped.fetches, 0) << "the service answered: no stand-in";
    // Nothing refused stays in the cache.
    for (const auto& entry : fs::directory_iterator(cache.File("ads"))) {
        EXPECT_EQ(entry.file_size(), kPicture.size()) << entry.path();
    }
}

TEST(AdPictureCacheTest, TheFolderStaysWithinItsBoundDroppingThePicturesUsedLongestAgo) {
    StandInService service;
    // Filler that is no image: the cache has to store it all the same, since only sizes and times
    // of use matter here.
    const std::string picture(40 * 1024, 'p');
    for (const char* name : {"a", "b", "c", "d"}) service.AddPicture(name, picture);
    PlatformTest::TempDir dir;
    // The bound holds two pictures of 40 KiB but not three: 80 KiB fits, 120 KiB does not, so the
    // third download pushes one out.
    AdPictureCache cache(AdPictureCache::Options{dir.File("ads"), 100 * 1024});
    const auto url = [&service](const char* name) { return service.Url() + "pictures/" + name; };
    ASSERT_TRUE(cache.Fetch(url("a")));
    ASSERT_TRUE(cache.Fetch(url("b")));
    // The pauses keep the times of use clearly apart, so that the order does not hang on how
    // finely they are recorded.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(cache.Fetch(url("a")));  // used again: now b is the oldest
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(cache.Fetch(url("c")));

    uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(dir.File("ads"))) total += entry.file_size();
    EXPECT_LE(total, 100u * 1024);
    // Requests seen by the service tell a hit from a download: a and c must leave the count as it
    // is, and b must raise it by one. b comes last because fetching it again pushes another
    // picture out.
    const size_t before = service.PictureRequests().size();
    ASSERT_TRUE(cache.Fetch(url("a")));
    ASSERT_TRUE(cache.Fetch(url("c")));
    EXPECT_EQ(service.PictureRequests().size(), before) << "the two used last are kept";
    ASSERT_TRUE(cache.Fetch(url("b")));
    EXPECT_EQ(service.PictureRequests().size(), before + 1) << "the one used longest ago went";
    EXPECT_FALSE(cache.Fetch("file:///etc/passwd")) << "http and https only";
}

} // namespace
