// Players' display names on the boards: the default every player has
// ("Player" and four digits from the uid), and the check of a name a player
// chooses: its length, its characters, and the topic word lists (one *.txt
// file a topic, a word a line, "#" comments, "word*" for a prefix).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace OnlineService {

inline constexpr std::size_t kMinNameLength = 2;   // characters
inline constexpr std::size_t kMaxNameLength = 16;

// "Player0420": the same for a uid every time.
std::string DefaultDisplayName(std::string_view uid);

class NameFilter {
public:
    // The lists in `dir`; an empty filter (every chosen name refused) when
    // there are none, with the reason in *error.
    static NameFilter Load(const std::string& dir, std::string* error);

    bool Ready() const { return !words_.empty() || !prefixes_.empty(); }
    std::size_t Size() const { return words_.size() + prefixes_.size(); }
    void Add(std::string word);

    // The name as it is kept (spaces at the ends trimmed, runs of spaces
    // made one), or why it is refused.
    struct Verdict {
        std::optional<std::string> name;
        std::string reason;
    };
    Verdict Check(std::string_view name) const;

private:
    bool Listed(std::string_view word) const;

    std::set<std::string, std::less<>> words_;
    std::vector<std::string> prefixes_;
};

} // namespace OnlineService
