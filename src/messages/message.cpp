/*
 * Reads an inbox message from JSON text and maps its raw type number to the enum.
 */
#include "messages/message.h"

#include "data/extension_method.h"

namespace Server::Data {

Message::EType Message::msgType() const {
    // With MAX at 7, a type of 6 passes, while 7 or -1 gives NONE.
    return type >= 0 && type < static_cast<int>(EType::MAX) ? static_cast<EType>(type) : EType::NONE;
}

std::optional<Message> Message::ParseFrom(const std::string& key, const std::string& inJsonRaw) {
    if (VornUtil::ExtensionMethod::IsNullOrEmpty(inJsonRaw)) return std::nullopt;
    const std::optional<Platform::OrderedJson> json = Platform::ParseJson(inJsonRaw);
    if (!json || !json->is_object()) return std::nullopt;
    Message message;
    if (!Platform::FromRecordJson(*json, message)) return std::nullopt;
    // Set last, so the key wins over an "id" member in the JSON.
    message.id = key;
    return message;
}

} // namespace Server::Data
