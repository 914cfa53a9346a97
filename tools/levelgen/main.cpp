// levelgen: makes the season's level files from WordNet.
//
//   levelgen --blocklist FILE --out DIR [--wordnet DIR] [--dict FILE] [--seed N] [--stages N]
//
// The same seed and the same inputs give the same files.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unordered_set>

#include <fmt/format.h>

#include "levelgen/season.h"

namespace {

struct Options {
    std::string wordnet = "/usr/share/wordnet";
    std::string dictionary = "/usr/share/dict/words";
    std::string blocklist;
    std::string out;
    uint64_t seed = 1;
    int stages = 250;
};

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        if (arg == "--wordnet") options.wordnet = value;
        else if (arg == "--dict") options.dictionary = value;
        else if (arg == "--blocklist") options.blocklist = value;
        else if (arg == "--out") options.out = value;
        else if (arg == "--seed") options.seed = std::stoull(value);
        else if (arg == "--stages") options.stages = std::stoi(value);
        else return std::nullopt;
    }
    if (options.blocklist.empty() || options.out.empty() || options.stages < 1) return std::nullopt;
    return options;
}

// Lower-case words only: capitalised entries are names.
std::optional<std::unordered_set<std::string>> LoadDictionary(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::unordered_set<std::string> words;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) words.insert(line);
    }
    return words;
}

struct SeriesFigures {
    double seconds = 0;
    double density = 0;
    double words = 0;
    int levels = 0;
    std::map<int, std::pair<double, int>> familiarityByBlock;  // block of 50 stages -> (sum, levels)
};

} // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: levelgen --blocklist FILE --out DIR [--wordnet DIR] [--dict FILE] [--seed N] [--stages N]\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    const auto wordnet = levelkit::WordNet::Load(options->wordnet, &error);
    if (!wordnet) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 1;
    }
    const auto dictionary = LoadDictionary(options->dictionary);
    const auto blocklist = levelkit::Blocklist::Load(options->blocklist);
    if (!dictionary || !blocklist) {
        std::fprintf(stderr, "levelgen: cannot read %s\n", !dictionary ? options->dictionary.c_str() : options->blocklist.c_str());
        return 1;
    }
    const auto lexicon = levelgen::Lexicon::Build(*wordnet, *dictionary, *blocklist, 3, 10);
    size_t clueCount = 0;
    for (const auto& word : lexicon.words) clueCount += word.clues.size();
    const double loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("levelgen: %zu words, %zu clues, ready in %.2f s\n", lexicon.words.size(), clueCount, loadSeconds);

    levelgen::Season season(lexicon, options->seed);
    const auto series = levelgen::SeasonSeries();
    std::map<int, SeriesFigures> figures;
    for (int stage = 1; stage <= options->stages; ++stage) {
        for (const auto& one : series) {
            const auto levelStarted = std::chrono::steady_clock::now();
            auto level = season.MakeLevel(one, stage, options->stages);
            if (!level) {
                const auto& misses = season.GetMisses();
                std::fprintf(stderr, "levelgen: no level for size %d stage %d (thin patterns %d, unfilled %d, clue clashes %d)\n",
                             one.size, stage, misses.thinPatterns, misses.unfilled, misses.clueClashes);
                return 1;
            }
            const std::string path = options->out + "/" + level->name;
            std::ofstream out(path, std::ios::binary);
            out << levelgen::FormatLevel(*level);
            if (!out) {
                std::fprintf(stderr, "levelgen: cannot write %s\n", path.c_str());
                return 1;
            }
            auto& f = figures[one.size];
            f.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - levelStarted).count();
            f.density += level->grid.Density();
            f.words += static_cast<double>(level->slots.across.size() + level->slots.down.size());
            ++f.levels;
            double familiarity = 0;
            const size_t slotCount = level->slots.across.size() + level->slots.down.size();
            for (const auto* list : {&level->slots.across, &level->slots.down}) {
                for (const auto& slot : *list) {
                    const auto found = wordnet->lemmas.find(levelkit::SlotText(level->grid, slot));
                    familiarity += std::log2(1.0 + (found == wordnet->lemmas.end() ? 0 : found->second.tagCount));
                }
            }
            auto& block = f.familiarityByBlock[(stage - 1) / 50];
            block.first += familiarity / static_cast<double>(slotCount);
            ++block.second;
        }
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto& misses = season.GetMisses();
    std::printf("levelgen: %d levels in %.1f s (%d patterns tried: %d thin, %d unfilled, %d clue clashes)\n",
                options->stages * 5, total, season.Attempts(), misses.thinPatterns, misses.unfilled, misses.clueClashes);
    std::printf("series  grid  seconds  density  words  familiarity by 50 stages\n");
    for (const auto& one : series) {
        const auto& f = figures[one.size];
        std::string blocks;
        for (const auto& [index, sum] : f.familiarityByBlock) blocks += fmt::format(" {:.2f}", sum.first / sum.second);
        std::printf("%2dx%-2d   %2dx%-2d %7.1f  %7.3f  %5.1f %s\n", one.size, one.size, one.shape.n, one.shape.n, f.seconds,
                    f.density / f.levels, f.words / f.levels, blocks.c_str());
    }
    return 0;
}
