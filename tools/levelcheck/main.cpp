// levelcheck: runs the game's level reader and the season's rules over level files.
//
//   levelcheck --blocklist FILE [--sensitive DIR] [--wordnet DIR] [--scowl DIR] [--bank DIR] DIR
//                                                   the whole season in DIR
//   levelcheck ... --only FILE...                   just these files
//   levelcheck --show FILE                                   print a level as a grid with its clues
//
// Prints one line per fault and a summary; exits 1 when any rule is broken.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "levelcheck/level_checks.h"
#include "levelkit/word_list.h"

namespace {

// Only a failed open gives nullopt; an empty file comes back as an empty string. Binary mode keeps
// the line endings as they are on disk.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The figures arrive as sums over the series, so the checked share, density and word count are
// divided by the level count here, while the lowest values print as stored. Each std::max(1, ...)
// keeps a series without levels or answers from dividing by zero.
std::string Summary(int series, const levelcheck::SeriesFigures& f) {
    auto lengths = f.clueLengths;
    std::sort(lengths.begin(), lengths.end());
    // An even count takes the upper of the two middle values: lengths 10, 12, 15, 20 give index 4
    // / 2 = 2, so 15.
    const size_t median = lengths.empty() ? 0 : lengths[lengths.size() / 2];
    const size_t longest = lengths.empty() ? 0 : lengths.back();
    // Held as a double so the percentages below keep their decimal: 7 definitions among 200
    // answers print as 3.5.
    const double answers = std::max(1, f.answers);
    std::string blocks;
    // The map is ordered by block, so the averages read from the earliest stages to the latest. A
    // sum of 13.2 over 3 levels prints as 4.40.
    for (const auto& [block, sum] : f.lengthByBlock) blocks += fmt::format(" {:.2f}", sum.first / sum.second);
    std::string levels;
    for (const auto& [block, sum] : f.clueLevelByBlock) levels += fmt::format(" {:.2f}", sum.first / sum.second);
    if (!levels.empty()) blocks += ", clue level by 50 stages" + levels;
    // Arguments are picked by index, not by order: {17} and {18} print before {15} and {16}. Add a
    // new argument at the end of the list, or every index after it shifts.
    return fmt::format(
        "levelcheck: {0:2}x{0:<2} {1} levels: symmetric {2}, checked {3:.3f} (lowest {4:.3f}), density {5:.3f} (lowest {6:.3f}), "
        "{7:.1f} words, clue length median {8} max {9}, dictionary definitions {10:.1f} %, stem leaks {11}, sensitive hits {12}, "
        "outside the familiar list {13} ({14:.1f} %), clues repeated from another series {17}, within the series {18}{15}{16}",
        series, f.levels, f.symmetric, f.checked / std::max(1, f.levels), f.minChecked, f.density / std::max(1, f.levels),
        f.minDensity, f.words / std::max(1, f.levels), median, longest, f.glossClues * 100 / answers, f.stemLeaks,
        f.sensitiveHits, f.unfamiliar, f.unfamiliar * 100 / answers, blocks.empty() ? "" : ", answer length by 50 stages",
        blocks, f.repeatedClues, f.repeatedInSeries);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: levelcheck --blocklist FILE [--sensitive DIR] [--wordnet DIR] [--scowl DIR] [--bank DIR] (DIR | --only FILE...)\n"
                 "       levelcheck --show FILE\n");
    return 2;
}

} // namespace

// Returns 2 for a wrong command line, 1 for an input that cannot be read or a broken rule, and 0
// otherwise.
int main(int argc, char** argv) {
    std::string blocklistPath, wordnetPath, showPath, sensitivePath, scowlPath, bankPath;
    std::vector<std::filesystem::path> paths;
    bool only = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last fails the i + 1 < argc test, falls through
        // to the "--" branch and ends in the usage text. The chained conditional picks the string
        // to assign, with --show as the last case, so a new option has to be added in both places.
        if ((arg == "--blocklist" || arg == "--wordnet" || arg == "--show" || arg == "--sensitive" || arg == "--scowl" ||
             arg == "--bank") &&
            i + 1 < argc) {
            (arg == "--blocklist" ? blocklistPath
             : arg == "--wordnet" ? wordnetPath
             : arg == "--sensitive" ? sensitivePath
             : arg == "--scowl" ? scowlPath
             : arg == "--bank" ? bankPath
                                : showPath) = argv[++i];
        } else if (arg == "--only") {
            only = true;
        } else if (arg.rfind("--", 0) == 0) {
            return Usage();
        } else {
            paths.emplace_back(arg);
        }
    }
    // Showing a level needs no blocklist, so this comes before the check for required arguments;
    // other options and paths given with it are ignored.
    if (!showPath.empty()) {
        const auto text = ReadFile(showPath);
        std::string error;
        // Empty either because the file could not be read or because ShowLevel refused it; whether
        // text is set decides which message is printed.
        const auto shown = text ? levelcheck::ShowLevel(*text, &error) : std::nullopt;
        if (!shown) {
            std::fprintf(stderr, "levelcheck: %s: %s\n", showPath.c_str(), text ? error.c_str() : "cannot read");
            return 1;
        }
        std::fputs(shown->c_str(), stdout);
        return 0;
    }
    // Without --only the single path is the season's directory; with it, one or more paths are
    // files.
    if (blocklistPath.empty() || paths.empty() || (!only && paths.size() != 1)) return Usage();

    const auto blocklist = levelkit::Blocklist::Load(blocklistPath);
    if (!blocklist) {
        std::fprintf(stderr, "levelcheck: cannot read %s\n", blocklistPath.c_str());
        return 1;
    }
    // Each optional list stays empty when its option is absent, but an option that was given and
    // cannot be loaded ends the run, so a mistyped path does not silently switch rules off.
    std::optional<levelkit::WordNet> wordnet;
    if (!wordnetPath.empty()) {
        std::string error;
        wordnet = levelkit::WordNet::Load(wordnetPath, &error);
        if (!wordnet) {
            std::fprintf(stderr, "levelcheck: %s\n", error.c_str());
            return 1;
        }
    }

    std::optional<levelkit::SensitiveWords> sensitive;
    if (!sensitivePath.empty()) {
        std::string error;
        sensitive = levelkit::SensitiveWords::Load(sensitivePath, &error);
        if (!sensitive) {
            std::fprintf(stderr, "levelcheck: %s\n", error.c_str());
            return 1;
        }
    }
    // Both sets come from the one --scowl directory and are needed together: familiar feeds the
    // familiar-list figures, words the rule that every answer must be listed.
    std::optional<std::unordered_set<std::string>> familiar, words;
    if (!scowlPath.empty()) {
        familiar = levelkit::LoadWordLists(levelkit::FamiliarListFiles(scowlPath));
        words = levelkit::LoadWordLists(levelkit::ExtraListFiles(scowlPath));
        if (!familiar || !words) {
            std::fprintf(stderr, "levelcheck: cannot read the word lists in %s\n", scowlPath.c_str());
            return 1;
        }
    }

    std::optional<levelkit::ClueBank> bank;
    if (!bankPath.empty()) {
        const auto files = levelkit::BankFiles(bankPath);
        // A directory without bank files is an error here; otherwise the clues would be judged
        // against a bank with nothing in it.
        if (files.empty()) {
            std::fprintf(stderr, "levelcheck: no bank-*.tsv in %s\n", bankPath.c_str());
            return 1;
        }
        bank = levelkit::ClueBank::Load(files);
    }

    if (!only) {
        // Must be a copy, since the clear() on the next line destroys the element it was taken
        // from.
        const auto dir = paths.front();
        paths.clear();
        std::error_code ec;
        // If the directory cannot be opened, ec is set and the iterator equals the end, so the
        // loop is skipped and the test below reports it. Subdirectories are not entered, and
        // regular files are taken whatever their name.
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.is_regular_file()) paths.push_back(entry.path());
        }
        if (ec) {
            std::fprintf(stderr, "levelcheck: cannot list %s\n", dir.c_str());
            return 1;
        }
    }
    // Names sort by size and stage, so "also used in" names the earlier level.
    std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
        const auto x = levelcheck::SeriesAndStage(a.filename().string());
        const auto y = levelcheck::SeriesAndStage(b.filename().string());
        // The pair is (stage, size), compared as numbers: season1_9x9_3 comes before
        // season1_7x7_12, and at the same stage the smaller grid comes first.
        if (x && y) return std::make_pair(x->second, x->first) < std::make_pair(y->second, y->first);
        return a < b;
    });

    // CheckLists holds a reference and plain pointers into the locals above, so those must outlive
    // check and must not be reassigned while it is in use.
    levelcheck::SeasonCheck check(levelcheck::CheckLists{*blocklist, sensitive ? &*sensitive : nullptr,
                                                         wordnet ? &*wordnet : nullptr, familiar ? &*familiar : nullptr,
                                                         words ? &*words : nullptr, bank ? &*bank : nullptr});
    for (const auto& path : paths) {
        // An unreadable level ends the run at once, before any collected faults or figures are
        // printed.
        const auto text = ReadFile(path);
        if (!text) {
            std::printf("%s: cannot read\n", path.c_str());
            return 1;
        }
        check.CheckFile(path.filename().string(), *text);
    }
    // Has to follow the last CheckFile and precede the reading of faults and figures; false marks
    // a run over chosen files rather than the whole season.
    check.Finish(!only);
    for (const auto& fault : check.Faults()) std::printf("%s\n", fault.c_str());
    for (const auto& [series, figures] : check.Figures()) std::printf("%s\n", Summary(series, figures).c_str());
    std::printf("levelcheck: %d files, %zu faults\n", check.Files(), check.Faults().size());
    return check.Faults().empty() ? 0 : 1;
}
