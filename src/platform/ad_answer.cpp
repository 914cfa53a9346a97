/*
 * Turns the text of an advert answer into a creative, or into a reason for refusing it. The checks
 * run in order and the first to fail ends the parse, so a creative comes back only when it passed
 * them all.
 */
#include "platform/ad_answer.h"

#include <fmt/format.h>

#include "platform/json.h"
#include "platform/online_address.h"

namespace Platform {
namespace {

// The longest texts and addresses a creative has.
constexpr size_t kMaxTitle = 80;
constexpr size_t kMaxText = 200;
constexpr size_t kMaxAddress = 500;
constexpr int kMaxSeconds = 60;

} // namespace

AdAnswer ParseAdAnswer(const std::string& body, AdKind kind) {
    const std::optional<OrderedJson> json = ParseJson(body);
    if (!json || !json->is_object()) return {std::nullopt, "the answer is not a JSON object"};
    const auto id = json->find("id");
    // The type is tested before the value is read as a number; an id of 0 or below is refused too.
    if (id == json->end() || !id->is_number_integer() || id->get<long long>() <= 0) {
        return {std::nullopt, "it has no campaign id"};
    }
    AdCreative c;
    c.id = fmt::format("campaign-{}", id->get<long long>());
    c.kind = kind;
    if (ReadString(*json, "kind") != AdKindName(kind)) return {std::nullopt, c.id + " is not of the kind asked"};
    c.title = ReadString(*json, "title");
    c.text = ReadString(*json, "text");
    c.link = ReadString(*json, "link");
    c.picture = ReadString(*json, "picture");
    // The sizes count bytes, not characters: a title in three-byte UTF-8 characters has room for
    // 26.
    if (c.title.empty() || c.title.size() > kMaxTitle || c.text.size() > kMaxText) {
        return {std::nullopt, c.id + ": its title or text is empty or too long"};
    }
    if (!IsWebAddress(c.link, kMaxAddress) || !IsWebAddress(c.picture, kMaxAddress)) {
        return {std::nullopt, c.id + ": its link or picture is not an http or https address"};
    }
    // Other kinds keep 0 seconds. The fallback of 0 lies outside the range, so it is refused as
    // well.
    if (kind == AdKind::Rewarded) {
        c.seconds = ReadInt(*json, "seconds", 0);
        if (c.seconds < 1 || c.seconds > kMaxSeconds)
            return {std::nullopt, c.id + ": its length is not 1 to 60 seconds"};
    }
    return {std::move(c), {}};
}

} // namespace Platform
