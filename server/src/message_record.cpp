#include "message_record.h"

#include "tokens.h"

#include <cstdio>
#include <string_view>

namespace OnlineService {

bool IsOperatorMessageType(int type) {
    switch (static_cast<MessageType>(type)) {
    case MessageType::RewardCash:
    case MessageType::Url:
    case MessageType::Report:
    case MessageType::Review: return true;
    }
    return false;
}

nlohmann::ordered_json MessageJson(const MessageFields& f) {
    return {{"type", f.type}, {"msg", f.msg}, {"tm", f.tm}, {"expire_day", f.expireDay},
            {"cash", f.cash}, {"hint", f.hint}, {"accept", f.accept}, {"url", f.url}};
}

std::string LocalTimeText(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    // Four digits of year whatever the year, as %Y gives only what it needs ("228").
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::optional<std::tm> ParseLocalTimeText(const std::string& text) {
    // Digits exactly where the form has them: sscanf alone would take " 7", "+7" or "-7" for a field.
    static constexpr std::string_view kForm = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kForm.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        if (kForm[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != kForm[i]) {
            return std::nullopt;
        }
    }
    std::tm parsed{};
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &parsed.tm_year, &parsed.tm_mon, &parsed.tm_mday,
                                         &parsed.tm_hour, &parsed.tm_min, &parsed.tm_sec, &consumed) != 6 || consumed != 19) {
        return std::nullopt;
    }
    parsed.tm_year -= 1900;
    parsed.tm_mon -= 1;
    parsed.tm_isdst = -1;
    std::tm normalised = parsed;
    // mktime answers -1 both for an error and for the second before 1970; only a success fills in the weekday.
    normalised.tm_wday = -1;
    std::mktime(&normalised);
    if (normalised.tm_wday == -1 || normalised.tm_mday != parsed.tm_mday || normalised.tm_mon != parsed.tm_mon ||
        normalised.tm_min != parsed.tm_min || normalised.tm_sec != parsed.tm_sec) {
        return std::nullopt;
    }
    return parsed;
}

std::string NewMessageId(std::time_t now) {
    std::string digits;
    for (const char c : LocalTimeText(now)) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    return "m" + digits + "-" + RandomId(6);
}

} // namespace OnlineService
