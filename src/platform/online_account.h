// The account this machine signs in with: the user id and the refresh
// token, kept in one file of the data folder (mode 0600) so that the same
// account comes back on every start. The refresh token is a secret: it is
// never logged.
#pragma once

#include <optional>
#include <string>

namespace Platform {

struct OnlineAccount {
    std::string uid;
    std::string refresh;

    // The file's account; none when there is no file. A damaged file is
    // logged, kept aside as FILE.damaged and reads as none.
    static std::optional<OnlineAccount> Load(const std::string& file);
    // Replaces the file whole (a kill mid-write leaves the old one); false
    // (logged) when it cannot be written.
    bool Save(const std::string& file) const;
};

} // namespace Platform
