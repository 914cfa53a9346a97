/*
 * Reads and writes the sign-in account as a small JSON file. Load accepts only a usable uid and
 * token, and Save goes through a temporary file that replaces the real one in a single rename.
 */
#include "platform/online_account.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/json.h"
#include "platform/logger.h"
#include "platform/online_address.h"

namespace Platform {

std::optional<OnlineAccount> OnlineAccount::Load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    const std::optional<OrderedJson> json = ParseJson(text.str());
    OnlineAccount account;
    if (json && json->is_object()) {
        account.uid = ReadString(*json, "uid");
        account.refresh = ReadString(*json, "refresh");
    }
    // Text that does not parse leaves both fields empty and so fails here too.
    if (!IsSafePathSegment(account.uid) || account.refresh.empty()) {
        Debug::LogErrorf("The online account file {} is damaged; it is kept as {}.damaged and a new account is made",
                         file, file);
        // Moved aside so that a later Save to the same name does not overwrite it.
        std::rename(file.c_str(), (file + ".damaged").c_str());
        return std::nullopt;
    }
    return account;
}

bool OnlineAccount::Save(const std::string& file) const {
    const std::string temp = file + ".new";
    const std::string text = DumpCompact(OrderedJson{{"uid", uid}, {"refresh", refresh}});
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    if (written) {
        ::fchmod(fd, 0600);
        // A short write counts as failure. The data is synced before the rename, so the final name
        // does not point at unwritten content.
        written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
        // close comes first in the expression, so the descriptor is released even when the write
        // failed.
        written = ::close(fd) == 0 && written;
    }
    if (!written || std::rename(temp.c_str(), file.c_str()) != 0) {
        Debug::LogErrorf("Could not write the online account file {}", file);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace Platform
