// libFuzzer target: any text as the player's inbox read from the service
// (the object at "messages/<uid>", one member per message), as one message,
// and as the inbox's cache file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/json_converter.h"
#include "messages/message.h"
#include "messages/server_data.h"
#include "platform/json.h"
#include "platform/local_clock.h"
#include "platform/online_services.h"
#include "quiet_log.h"

using Server::Data::Message;
using Server::Data::ServerData;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::QuietGameLog();
    // Expiry is judged against a fixed day, so an input behaves the same on every run.
    Platform::LocalClock::SetNow(Platform::DateTime{2026, 12, 22, 10, 0, 0}, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (const auto json = Platform::ParseJson(text)) {
        ServerData store;
        store.Parse(Platform::DataSnapshot::FromJson("user-1", *json));
        // Only listed types, in text order of tm, each found by its id.
        for (const Message& message : store.messageList) {
            if (message.msgType() == Message::EType::NONE || !store.Find(message.id)) __builtin_trap();
        }
        if (!std::is_sorted(store.messageList.begin(), store.messageList.end(),
                            [](const Message& a, const Message& b) { return a.tm < b.tm; })) {
            __builtin_trap();
        }
        const size_t listed = store.messageList.size();
        const size_t expired = store.RemoveExpiredMsg().size();
        if (expired + store.messageList.size() != listed) __builtin_trap();
    }

    if (const auto message = Message::ParseFrom("m-1", text)) {
        if (message->id != "m-1") __builtin_trap();
    }

    // The cache file: what is written reads back as as many messages.
    const auto cached = VornUtil::JsonConverter<Message>::ToArray(text);
    const std::string written = VornUtil::JsonConverter<Message>::ToJson(cached);
    if (VornUtil::JsonConverter<Message>::ToArray(written).size() != cached.size()) __builtin_trap();
    return 0;
}
