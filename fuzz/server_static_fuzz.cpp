// libFuzzer target: any text as a table document of every row type, then the
// lookups that read the rows.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/keyed_settings.h"
#include "data/locale_text.h"
#include "data/reward_tables.h"
#include "data/server_static.h"
#include "quiet_log.h"

namespace {

template <typename T>
void ParseAndRead(std::string_view text) {
    Statics::ServerStatic::Parse<T>(text);
    for (const int id : Statics::ServerStatic::GetKeys<T>()) {
        if (!Statics::ServerStatic::Get<T>(id)) {
            __builtin_trap();  // every listed id must have its row
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietGameLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace Server::Static;
    ParseAndRead<Statics::Systems>(text);
    ParseAndRead<Statics::Locale>(text);
    ParseAndRead<GameSystems>(text);
    ParseAndRead<Mission>(text);
    ParseAndRead<DailyBonus>(text);
    ParseAndRead<MessageReward>(text);

    // The lazily built indexes and the draw over whatever was registered.
    Statics::Systems::key_by_id.clear();
    Statics::Locale::key_by_id.clear();
    (void)Statics::Systems::Get(Statics::Systems::ID::INIT_CASH);
    (void)Statics::Locale::Get("LOADING");
    if (!Statics::ServerStatic::GetKeys<DailyBonus>().empty()) {
        for (const int r : {0, 4999, 9999}) {
            if (!DailyBonus::RewardForDraw(r)) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
