// The house adverts shipped with the game (text/ads/house_ads.json), used when
// no advert server is configured or it cannot be reached. A creative:
//
//   {"id", "kind": "banner"|"interstitial"|"rewarded", "picture": "texture/ads/...",
//    "link", "seconds" (rewarded), "weight" (> 0),
//    "title": {"en": ..., "ko": ..., "de": ...}, "text": {"en": ..., ...}}
//
// The languages are the game's ("en", "ko", "ja", "zh_simp", "zh_trad", "de",
// "fr", "es", "th", "id").
//
// Texts fall back to "en" for a language the entry lacks. A broken entry is
// logged and left out; a broken or missing file leaves the catalogue empty.
#pragma once

#include <string>
#include <vector>

#include "platform/ad_creative.h"
#include "platform/json.h"

namespace Platform {

class HouseAdCatalogue : public AdCreativeSource {
public:
    static constexpr const char* kResource = "text/ads/house_ads";

    // Loads kResource on first use.
    HouseAdCatalogue() = default;
    // A catalogue from a document (tests).
    explicit HouseAdCatalogue(const OrderedJson& document);

    void Fetch(AdKind kind, const std::string& adUnitId, const AdRequest& request, const AdTexts& texts,
               Done done) override;

    // A weighted draw among the entries of the kind, in the language; nothing when there are none.
    std::optional<AdCreative> Pick(AdKind kind, const std::string& language);
    size_t size();

private:
    // NOLINTNEXTLINE(bugprone-exception-escape): its implicit moves are the strings' and json's, all noexcept
    struct Entry {
        std::string id;
        AdKind kind = AdKind::Banner;
        OrderedJson title, text;
        std::string link, picture;
        int seconds = 0;
        int weight = 1;
    };
    void Read(const OrderedJson& document);
    void EnsureLoaded();

    bool loaded_ = false;
    std::vector<Entry> entries_;
};

} // namespace Platform
