/*
 * Picks house adverts from a JSON catalogue, at random by weight among the creatives of one kind.
 * The catalogue is read once, from the resource on first use or from a document given to the
 * constructor, and Read keeps only the complete entries. Fetch picks at once but hands the result
 * over through the main thread queue.
 */
#include "platform/house_ad_catalogue.h"

#include "platform/logger.h"
#include "platform/main_thread_queue.h"
#include "platform/random.h"
#include "platform/resources.h"

namespace Platform {

std::optional<AdKind> AdKindFromName(std::string_view name) {
    if (name == "banner") return AdKind::Banner;
    if (name == "interstitial") return AdKind::Interstitial;
    if (name == "rewarded") return AdKind::Rewarded;
    return std::nullopt;
}

// The reverse of AdKindFromName; the return after the switch serves only a value outside the enum.
std::string_view AdKindName(AdKind kind) {
    switch (kind) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
    }
    return "banner";
}

namespace {

// A plain string serves all languages. An object is looked up by language, then under "en", so a
// text given only in "en" is also shown to a player using "de".
std::string InLanguage(const OrderedJson& texts, const std::string& language) {
    if (!texts.is_object()) return texts.is_string() ? texts.get<std::string>() : std::string();
    std::string text = ReadString(texts, language);
    return text.empty() ? ReadString(texts, "en") : text;
}

} // namespace

HouseAdCatalogue::HouseAdCatalogue(const OrderedJson& document) {
    loaded_ = true;
    Read(document);
}

void HouseAdCatalogue::EnsureLoaded() {
    if (loaded_) return;
    // Set before reading, so a missing or broken catalogue is logged once and not tried again on
    // each pick.
    loaded_ = true;
    const std::optional<std::string> text = Resources::LoadText(kResource);
    if (!text) {
        Debug::LogErrorf("[HouseAds] no catalogue {}: no house adverts", kResource);
        return;
    }
    const std::optional<OrderedJson> document = ParseJson(*text);
    if (!document) {
        Debug::LogErrorf("[HouseAds] catalogue {} is not JSON: no house adverts", kResource);
        return;
    }
    Read(*document);
}

void HouseAdCatalogue::Read(const OrderedJson& document) {
    const auto list = document.is_object() ? document.find("creatives") : document.end();
    if (list == document.end() || !list->is_array()) {
        Debug::LogError("[HouseAds] the catalogue holds no \"creatives\" list");
        return;
    }
    for (const OrderedJson& item : *list) {
        if (!item.is_object()) continue;
        Entry entry;
        entry.id = ReadString(item, "id");
        const std::optional<AdKind> kind = AdKindFromName(ReadString(item, "kind"));
        entry.picture = ReadString(item, "picture");
        entry.weight = ReadInt(item, "weight", 1);
        entry.seconds = ReadInt(item, "seconds", 0);
        // One bad creative is skipped and the rest still load. A missing weight counts as 1, but a
        // given 0 is refused; a missing seconds reads as 0, which only a rewarded creative may not
        // have.
        if (entry.id.empty() || !kind || entry.picture.empty() || entry.weight <= 0 ||
            (*kind == AdKind::Rewarded && entry.seconds <= 0)) {
            Debug::LogErrorf("[HouseAds] creative '{}' left out: it needs a kind, a picture, a weight above 0 "
                             "and, when rewarded, seconds above 0",
                             entry.id);
            continue;
        }
        entry.kind = *kind;
        entry.link = ReadString(item, "link");
        if (auto it = item.find("title"); it != item.end()) entry.title = *it;
        if (auto it = item.find("text"); it != item.end()) entry.text = *it;
        entries_.push_back(std::move(entry));
    }
}

size_t HouseAdCatalogue::size() {
    EnsureLoaded();
    return entries_.size();
}

std::optional<AdCreative> HouseAdCatalogue::Pick(AdKind kind, const std::string& language) {
    EnsureLoaded();
    long long total = 0;
    for (const Entry& e : entries_) {
        if (e.kind == kind) total += e.weight;
    }
    if (total <= 0) return std::nullopt;
    // The draw walks through the weights in order: with weights 1 and 3, a draw of 0 takes the
    // first, while 1 to 3 lose 1 and fall below the second's 3.
    long long draw = Random::Range(0, static_cast<int>(total));
    for (const Entry& e : entries_) {
        if (e.kind != kind) continue;
        if (draw < e.weight) {
            return AdCreative{e.id,           e.kind, InLanguage(e.title, language), InLanguage(e.text, language),
                              e.link,         e.picture, e.seconds, nullptr};
        }
        draw -= e.weight;
    }
    return std::nullopt;
}

void HouseAdCatalogue::Fetch(AdKind kind, const std::string& adUnitId, const AdRequest&, const AdTexts& texts,
                             Done done) {
    std::optional<AdCreative> creative = Pick(kind, texts.language);
    Debug::Logf("[HouseAds] {} for unit {}: {}", AdKindName(kind), adUnitId,
                creative ? creative->id : std::string("none in the catalogue"));
    // Answered like a network load: on a later frame.
    MainThreadQueue::Post([done = std::move(done), creative = std::move(creative)]() mutable {
        // An empty creative is passed on too, so done is called even when nothing matched.
        if (done) done(std::move(creative));
    });
}

} // namespace Platform
