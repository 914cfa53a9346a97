// What the online flows of the app need of the inbox's message store: fill
// it from a fetched snapshot, drop the expired messages, find a message to
// accept and forget one whose removal on the service is confirmed. The store
// (Server::Data::ServerData) implements this and registers with
// Wordlace::SetMessageStore when it is created.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/online_services.h"

namespace App {

// The parts of a stored message that its acceptance uses.
struct StoredMessage {
    std::string id;
    int msgType = 0;  // 0: NONE, pays nothing
    int cash = 0;
    std::string url;
};

class MessageStore {
public:
    virtual ~MessageStore() = default;
    virtual void Parse(const Platform::DataSnapshot& snapshot) = 0;
    // Drops the expired messages; their ids in list order.
    virtual std::vector<std::string> RemoveExpiredMsg() = 0;
    // The first message with this id; none when there is none.
    virtual std::optional<StoredMessage> Find(const std::string& id) const = 0;
    virtual void Remove(const std::string& id) = 0;
};

} // namespace App
