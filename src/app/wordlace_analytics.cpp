#include "app/wordlace.h"

#include "platform/analytics.h"

namespace App {

// --- analytics ---

void Wordlace::Analytics_Report() {
    if (IsCloudAvailable()) Platform::Analytics::Current().LogEvent("report_map");
}

void Wordlace::Analytics_UseItemHint(const std::string& fileName) {
    if (IsCloudAvailable()) Platform::Analytics::Current().LogEvent("item_hint_use", {{"stage", fileName}});
}

} // namespace App
