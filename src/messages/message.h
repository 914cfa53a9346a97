// One inbox entry: a server message (coin gift, link, review request), a
// timed gift of the "message_reward" table, or the standing advert offer.
//
// A server message is the JSON object stored at "messages/<uid>/<id>";
// its members are named like the fields below, and its id is the key, not a
// member. Absent members read as 0 or empty text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/json.h"

namespace Server::Data {

class Message {
public:
    enum class EType { NONE = 0, REARD_CASH = 1, URL = 2, AD = 3, REPORT = 4, REVIEW = 5, REARD_ATTEND = 6, MAX = 7 };

    std::string id;
    int type = 0;
    std::string msg;
    std::string tm;       // available from this local time
    int expire_day = 0;   // days after tm; -1: never (the advert offer)
    int cash = 0;
    int hint = 0;
    std::string accept;   // the button's label
    // What the service stores as the label when the operator gives none.
    static constexpr std::string_view kServiceAccept = "받기";
    std::string url;

    // type below MAX, else NONE; a NONE message is never listed.
    EType msgType() const;

    // The message in inJsonRaw with id = key; none for null, empty or "null"
    // text, or text that is not a JSON object.
    static std::optional<Message> ParseFrom(const std::string& key, const std::string& inJsonRaw);

    static constexpr auto RecordFields() {
        using Platform::Field;
        return std::make_tuple(Field("id", &Message::id), Field("type", &Message::type), Field("msg", &Message::msg),
                               Field("tm", &Message::tm), Field("expire_day", &Message::expire_day),
                               Field("cash", &Message::cash), Field("hint", &Message::hint),
                               Field("accept", &Message::accept), Field("url", &Message::url));
    }
};

} // namespace Server::Data
