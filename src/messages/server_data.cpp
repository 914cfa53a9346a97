/*
 * Holds the inbox messages in memory, filled from a server snapshot or from the cache file. Both
 * ways replace the list, leave out entries whose type reads as NONE and finish by sorting. Expiry
 * and removal keep that order, so neither sorts again.
 */
#include "messages/server_data.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/wordlace.h"
#include "data/json_converter.h"
#include "data/wl_user.h"
#include "platform/local_clock.h"
#include "platform/logger.h"
#include "platform/paths.h"

namespace Server::Data {

ServerData& ServerData::Create() {
    // One static object serves every call, so a pointer from an earlier call stays valid but finds
    // the list emptied.
    static ServerData store;
    // A new run of the game (tests start several in one process) starts empty.
    store.messageList.clear();
    singleton = &store;
    App::Wordlace::SetMessageStore(&store);
    return store;
}

void ServerData::Parse(const Platform::DataSnapshot& snapshot) {
    messageList.clear();
    for (const Platform::DataSnapshot& child : snapshot.children) {
        // A child without JSON becomes empty text, which ParseFrom turns down, so it is skipped.
        std::optional<Message> message = Message::ParseFrom(child.key, child.rawJson.value_or(""));
        if (!message) continue;
        if (message->msgType() != Message::EType::NONE) {
            Debug::Log("message - " + std::to_string(messageList.size()));
            messageList.push_back(std::move(*message));
        } else {
            Debug::Log("msgType - " + std::to_string(message->type));
        }
    }
    Debug::Log("messageList - " + std::to_string(messageList.size()));
    SortByTm();
}

void ServerData::SortByTm() {
    // Messages with the same tm keep the order they arrived in, because the sort is stable.
    std::stable_sort(messageList.begin(), messageList.end(),
                     [](const Message& a, const Message& b) { return a.tm < b.tm; });
}

std::vector<std::string> ServerData::RemoveExpiredMsg() {
    const Platform::DateTime now = Platform::LocalClock::Now();
    std::vector<std::string> expired;
    std::vector<Message> kept;
    for (Message& message : messageList) {
        const std::optional<Platform::DateTime> from = WLUser::ParseTime(message.tm);
        // The end itself counts as expired: tm on the 1st at 10:00 with 7 days is dropped from the
        // 8th at 10:00 on. A tm still ahead is kept, given a positive expire_day.
        if (from && from->AddDays(message.expire_day) > now) {
            kept.push_back(std::move(message));
        } else {
            expired.push_back(message.id);
        }
    }
    // Kept messages were moved out in the loop, so the old list is unusable until this assignment.
    messageList = std::move(kept);
    return expired;
}

std::optional<App::StoredMessage> ServerData::Find(const std::string& id) const {
    for (const Message& message : messageList) {
        if (message.id == id) return App::StoredMessage{message.id, static_cast<int>(message.msgType()), message.cash, message.url};
    }
    return std::nullopt;
}

void ServerData::Remove(const std::string& id) {
    std::erase_if(messageList, [&](const Message& message) { return message.id == id; });
}

namespace {
std::string CacheFile() { return Platform::Paths::CacheDir() + "/" + ServerData::MESSAGE_V; }
} // namespace

void ServerData::SaveToLocal() const {
    if (messageList.empty()) return;
    if (!Platform::Paths::EnsureDir(Platform::Paths::CacheDir())) return;
    std::ofstream out(CacheFile(), std::ios::binary | std::ios::trunc);
    out << VornUtil::JsonConverter<Message>::ToJson(messageList);
    // Writing to a file that did not open fails too, so this one test also reports a failed open.
    if (!out) Debug::LogErrorf("Could not write the message cache {}", CacheFile());
}

void ServerData::LoadFromLocal() {
    std::ifstream in(CacheFile(), std::ios::binary);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    // Returns before the clear: a missing or empty cache file leaves the current list as it is.
    if (text.str().empty()) return;
    messageList.clear();
    for (Message& message : VornUtil::JsonConverter<Message>::ToArray(text.str())) {
        if (message.msgType() != Message::EType::NONE) messageList.push_back(std::move(message));
    }
    SortByTm();
}

} // namespace Server::Data
