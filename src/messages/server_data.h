// The message store: the current player's server messages, sorted by tm,
// filled at start-up and on every opening of the inbox. One for the run
// (ServerData::singleton), main thread only. It is the app's MessageStore:
// the start-up and AcceptMessageData reach it through Wordlace.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/message_store.h"
#include "messages/message.h"
#include "platform/online_services.h"

namespace Server::Data {

class ServerData : public App::MessageStore {
public:
    static inline ServerData* singleton = nullptr;
    // The cache file of SaveToLocal / LoadFromLocal, in the cache folder.
    static inline const std::string MESSAGE_V = "message_v1";

    std::vector<Message> messageList;

    // Creates the run's store and registers it with Wordlace (once).
    static ServerData& Create();

    // Replaces the list by the snapshot's children of a listed type, in
    // text order of tm (ordinal); nothing without a snapshot.
    void Parse(const Platform::DataSnapshot& snapshot) override;
    // Drops messages whose tm does not parse or whose tm + expire_day days
    // is not after now; their ids in list order.
    std::vector<std::string> RemoveExpiredMsg() override;
    std::optional<App::StoredMessage> Find(const std::string& id) const override;
    void Remove(const std::string& id) override;

    // The list as a bare JSON array in the cache folder (only when it holds
    // a message), and back (listed types only, sorted).
    void SaveToLocal() const;
    void LoadFromLocal();

private:
    void SortByTm();
};

} // namespace Server::Data
