// levelgen: makes the season's level files from the clue bank.
//
//   levelgen --bank DIR --blocklist FILE --sensitive DIR --out DIR
//            [--scowl DIR] [--wordnet DIR] [--seed N] [--stages N] [--only SIZE] [--threads N]
//
// The same seed and the same inputs give the same files.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include <fmt/format.h>

#include "levelgen/season.h"
#include "levelkit/sensitive.h"
#include "levelkit/wordnet.h"
#include "levelkit/word_list.h"

namespace {

struct Options {
    std::string bank;
    std::string blocklist;
    std::string sensitive;
    std::string out;
    std::string scowl = "/usr/share/dict/scowl";
    std::string wordnet = "/usr/share/wordnet";
    uint64_t seed = 1;
    int stages = 250;
    int only = 0;  // one series (its size) when not 0, for trying shapes
    int threads = 6;
};

// Reads strict flag and value pairs, so an unknown flag or a last flag with no value gives nothing
// and main prints the usage. The four options without a default must not be empty. At least one
// stage is required, which the averages at the end of main depend on.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        if (arg == "--bank") options.bank = value;
        else if (arg == "--blocklist") options.blocklist = value;
        else if (arg == "--sensitive") options.sensitive = value;
        else if (arg == "--out") options.out = value;
        else if (arg == "--scowl") options.scowl = value;
        else if (arg == "--wordnet") options.wordnet = value;
        else if (arg == "--seed") options.seed = std::stoull(value);
        else if (arg == "--stages") options.stages = std::stoi(value);
        else if (arg == "--only") options.only = std::stoi(value);
        else if (arg == "--threads") options.threads = std::stoi(value);
        else return std::nullopt;
    }
    if (options.bank.empty() || options.blocklist.empty() || options.sensitive.empty() || options.out.empty() ||
        options.stages < 1)
        return std::nullopt;
    return options;
}

// Sums over the levels of one series, turned into averages only when the table is printed. The
// length sum is divided by words, the others by levels: two levels with 22 words and 88 letters in
// them give 11.0 words and length 4.00.
struct SeriesFigures {
    double seconds = 0;
    double density = 0;
    double checked = 0;
    double words = 0;
    double length = 0;
    int levels = 0;
};

int Fail(const std::string& what) {
    std::fprintf(stderr, "levelgen: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: levelgen --bank DIR --blocklist FILE --sensitive DIR --out DIR [--scowl DIR] [--wordnet DIR] "
                     "[--seed N] [--stages N] [--only SIZE] [--threads N]\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    const auto wordnet = levelkit::WordNet::Load(options->wordnet, &error);
    if (!wordnet) return Fail(error);
    const auto blocklist = levelkit::Blocklist::Load(options->blocklist);
    if (!blocklist) return Fail("cannot read " + options->blocklist);
    const auto sensitive = levelkit::SensitiveWords::Load(options->sensitive, &error);
    if (!sensitive) return Fail(error);
    const auto familiar = levelkit::LoadWordLists(levelkit::FamiliarListFiles(options->scowl));
    const auto extra = levelkit::LoadWordLists(levelkit::ExtraListFiles(options->scowl));
    if (!familiar || !extra) return Fail("cannot read the word lists in " + options->scowl);
    const auto bankFiles = levelkit::BankFiles(options->bank);
    if (bankFiles.empty()) return Fail("no bank-*.tsv in " + options->bank);
    const auto bank = levelkit::ClueBank::Load(bankFiles);
    // A fault in the bank is reported but does not stop the run; whatever did load is used.
    for (const auto& fault : bank.faults) std::fprintf(stderr, "levelgen: bank: %s\n", fault.c_str());

    // The rules point into sensitive, wordnet and extra, so those must stay alive as long as the
    // rules are used.
    const levelkit::ClueRules rules{*blocklist, &*sensitive, &wordnet->baseForms, &*extra};
    // Lengths 3 to 10 span the word lengths that the shapes in SeasonSeries ask for. A shape with
    // longer words needs a higher limit here, or there is no list of words for that length.
    const auto lexicon = levelgen::Lexicon::Build(bank, *familiar, *extra, rules, 3, 10);
    size_t clueCount = 0;
    for (const auto& word : lexicon.words) clueCount += word.clues.size();
    const auto& stats = lexicon.stats;
    std::printf("levelgen: %zu answers with %zu clues (skipped %d, in no list %d, blocked %d, unclued %d, clues dropped %d)\n",
                lexicon.words.size(), clueCount, stats.skipped, stats.unknown, stats.blocked, stats.unclued, stats.clueFaults);
    for (const auto& example : stats.examples) std::printf("levelgen:   dropped %s\n", example.c_str());

    levelgen::Season season(lexicon, options->seed, options->threads);
    auto series = levelgen::SeasonSeries();
    // A size that no series has leaves the list empty, and the run then makes no levels. Levels
    // made with --only can differ from those of a full run, because clues printed by the other
    // series affect which words and clues are picked.
    if (options->only) std::erase_if(series, [&](const auto& one) { return one.size != options->only; });
    std::map<int, SeriesFigures> figures;
    int slotsMade = 0;
    // Stages are the outer loop so that all series move through the season together. The order is
    // part of the result: every level marks its clues as used, and later levels of any series
    // choose around them. The stage count matters too, since it sets the difficulty: of 250
    // stages, the first has progress 0 and the last 1.
    for (int stage = 1; stage <= options->stages; ++stage) {
        for (const auto& one : series) {
            const auto levelStarted = std::chrono::steady_clock::now();
            auto level = season.MakeLevel(one, stage, options->stages);
            // One missing level ends the whole run, and files already written stay in place. The
            // miss counts gather over all levels up to here, not just the one that failed.
            if (!level) {
                const auto& misses = season.GetMisses();
                return Fail(fmt::format("no level for size {} stage {} (no pattern {}, unfilled {}, clue clashes {})", one.size,
                                        stage, misses.noPattern, misses.unfilled, misses.clueClashes));
            }
            const std::string path = options->out + "/" + level->name;
            // Binary mode keeps line ends as FormatLevel wrote them on every platform.
            std::ofstream out(path, std::ios::binary);
            out << levelgen::FormatLevel(*level);
            // A failed open shows up here as well, since writing to a stream that did not open
            // leaves it in a failed state.
            if (!out) return Fail("cannot write " + path);
            auto& f = figures[one.size];
            // The time covers the search for the level and the writing of its file.
            f.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - levelStarted).count();
            f.density += level->grid.Density();
            f.checked += levelkit::CheckedShare(level->grid);
            // Each slot holds one answer, so slots and words are the same count here.
            const size_t slots = level->slots.across.size() + level->slots.down.size();
            f.words += static_cast<double>(slots);
            slotsMade += static_cast<int>(slots);
            for (const auto* list : {&level->slots.across, &level->slots.down}) {
                for (const auto& slot : *list) f.length += slot.length;
            }
            ++f.levels;
        }
    }
    // Measured from before the word lists and the bank are loaded, so it is more than the sum of
    // the seconds in the table.
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const auto& misses = season.GetMisses();
    const auto& byLevel = season.CluesByLevel();
    // Stages times series is the true number of levels, because any level that could not be made
    // or written has already ended the run.
    std::printf("levelgen: %d levels in %.1f s (%d patterns tried: %d not met, %d unfilled, %d clue clashes, %d look-alikes)\n",
                options->stages * static_cast<int>(series.size()), total, season.Attempts(), misses.noPattern, misses.unfilled,
                misses.clueClashes, misses.lookAlikes);
    std::printf("levelgen: %d answers placed; clue levels 1/2/3: %d/%d/%d; outside the familiar list: %d; clues repeated "
                "from another series: %d, within a series: %d\n",
                slotsMade, byLevel[1], byLevel[2], byLevel[3], season.UnfamiliarAnswers(), season.RepeatedClues(),
                season.RepeatedInSeries());
    std::printf("series  grid  seconds  density  checked  words  length\n");
    for (const auto& one : series) {
        const auto& f = figures[one.size];
        // The size names the series and need not be its grid: series 11 prints 11x11 beside a
        // 10x10 grid. The divisors are not zero, since every series left in the list has made at
        // least one level by now.
        std::printf("%2dx%-2d   %2dx%-2d %7.1f  %7.3f  %7.3f  %5.1f  %5.2f\n", one.size, one.size, one.first.n, one.first.n,
                    f.seconds, f.density / f.levels, f.checked / f.levels, f.words / f.levels, f.length / f.words);
    }
    return 0;
}
