// libFuzzer target: any text as a progress backup record, and as the stored
// claimed-gift list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/json_converter.h"
#include "data/reward_tables.h"
#include "data/wl_user.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietGameLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto record = WLUser::UserJson::ParseFromJson(text)) {
        // What a record writes it must read back the same.
        const std::string written = record->ToJson();
        const auto again = WLUser::UserJson::ParseFromJson(written);
        if (!again || again->ToJson() != written) {
            __builtin_trap();
        }
    }
    using Gift = Server::Static::MessageReward::JsonClass;
    const auto gifts = VornUtil::JsonConverter<Gift>::ToArray(text);
    const std::string list = VornUtil::JsonConverter<Gift>::ToJson(gifts);
    if (VornUtil::JsonConverter<Gift>::ToArray(list).size() != gifts.size()) {
        __builtin_trap();
    }
    return 0;
}
