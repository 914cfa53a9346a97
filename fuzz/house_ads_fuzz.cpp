// libFuzzer target: any text as the advert service's answer for each kind
// of advert, and as the house-adverts catalogue, drawn from in every
// language.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ad_answer.h"
#include "platform/house_ad_catalogue.h"
#include "platform/json.h"
#include "platform/online_address.h"
#include "quiet_log.h"

using namespace Platform;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietGameLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    constexpr AdKind kKinds[] = {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded};

    // What the service sends is shown only when it is a creative of the kind asked.
    for (const AdKind kind : kKinds) {
        const AdAnswer answer = ParseAdAnswer(text, kind);
        if (answer.creative.has_value() == !answer.fault.empty()) __builtin_trap();
        if (!answer.creative) continue;
        const AdCreative& c = *answer.creative;
        if (c.kind != kind || c.title.empty() || !IsWebAddress(c.link) || !IsWebAddress(c.picture)) __builtin_trap();
        if (kind == AdKind::Rewarded && (c.seconds < 1 || c.seconds > 60)) __builtin_trap();
    }

    if (const auto document = ParseJson(text)) {
        HouseAdCatalogue catalogue(*document);
        const size_t entries = catalogue.size();
        for (const char* language : {"en", "ko", "de", "th", "xx"}) {
            for (const AdKind kind : kKinds) {
                const auto picked = catalogue.Pick(kind, language);
                if (picked && (entries == 0 || picked->kind != kind || picked->id.empty() || picked->picture.empty() ||
                               (kind == AdKind::Rewarded && picked->seconds <= 0))) {
                    __builtin_trap();
                }
            }
        }
    }
    return 0;
}
