// The inbox message the operator writes at messages/<uid>/<id>: a JSON
// object with members type, msg, tm, expire_day, cash, hint, accept, url in
// that order. The id is the key, never a member.
#pragma once

#include <nlohmann/json.hpp>

#include <ctime>
#include <optional>
#include <string>

namespace OnlineService {

// Message kinds the operator sends; the others are made on the device.
enum class MessageType { RewardCash = 1, Url = 2, Report = 4, Review = 5 };

struct MessageFields {
    int type = static_cast<int>(MessageType::RewardCash);
    std::string msg;
    std::string tm; // local time "YYYY-MM-DD HH:MM:SS", from which it is shown
    int expireDay = 7;
    int cash = 0;
    int hint = 0;
    std::string accept = "받기";
    std::string url;
};

bool IsOperatorMessageType(int type);

nlohmann::ordered_json MessageJson(const MessageFields& fields);

// "YYYY-MM-DD HH:MM:SS" in local time: sorts as text in time order, which is
// how the inbox orders messages.
std::string LocalTimeText(std::time_t time);
// Nothing unless `text` is exactly that form and a real date-time.
std::optional<std::tm> ParseLocalTimeText(const std::string& text);

// "m" + the local time's digits + "-" + random: unique, and ordered by time.
std::string NewMessageId(std::time_t now);

} // namespace OnlineService
