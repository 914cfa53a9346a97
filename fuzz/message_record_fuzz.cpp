// libFuzzer target: any text as a message's local time "YYYY-MM-DD HH:MM:SS",
// the form the inbox sorts by.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "message_record.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One zone for every run: in a zone with summer time an hour a year has no text of its own.
    setenv("TZ", "UTC", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto parsed = OnlineService::ParseLocalTimeText(text);
    if (!parsed) return 0;
    // An accepted time is a real one, and written again it is the same text.
    std::tm local = *parsed;
    local.tm_wday = -1;
    const std::time_t time = std::mktime(&local);
    if (local.tm_wday == -1 || OnlineService::LocalTimeText(time) != text) __builtin_trap();
    OnlineService::MessageFields fields;
    fields.tm = text;
    const auto record = OnlineService::MessageJson(fields);
    if (record["tm"] != text) __builtin_trap();
    return 0;
}
