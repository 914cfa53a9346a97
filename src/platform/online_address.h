// What may go into the address of our online service: the service's own
// address (https, or plain http only to this machine, so tokens never cross
// a network in clear), and path segments from outside (user ids, message
// keys) that cannot change the path they are put into.
#pragma once

#include <cstddef>
#include <string_view>

namespace Platform {

// 1 to 128 of A-Z a-z 0-9 _ - (the service's own rule for a segment).
bool IsSafePathSegment(std::string_view segment);
// Every slash-separated segment is safe; no empty segment.
bool IsSafePath(std::string_view path);
// "https://HOST[:PORT]/..." or "http://" to 127.x.x.x, localhost or [::1];
// no user info, query or fragment.
bool IsAllowedServiceUrl(std::string_view url);
// An http or https address of at most maxLength bytes with no space or
// control character (an advert's link or picture, from outside).
bool IsWebAddress(std::string_view url, size_t maxLength = 500);

} // namespace Platform
