#include "levelgen/season.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <thread>

#include <fmt/format.h>

namespace levelgen {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A stage's level file keeps nine reminder lines, so a grid needs nine words.
bool ReminderFits(const levelkit::Slots& slots) {
    return slots.across.size() + slots.down.size() >= static_cast<size_t>(kReminderLines);
}

constexpr int kAttempts = 3000;
constexpr int kBatch = 12;  // attempts made side by side
constexpr int kFreshAttempts = 96;  // before words whose every clue was printed somewhere come back
constexpr int kStrictAttempts = 240;  // before the series' recent words and old clues come back
constexpr int kRestStages = 12;  // stages before a series repeats an answer, where it can
constexpr long kFillSteps = 6000;
constexpr int kSpareClues = 6;  // unused clues below this count against a word

} // namespace

SeriesShape Series::ShapeAt(double progress) const {
    SeriesShape shape = first;
    shape.maxLength = first.maxLength + static_cast<int>(std::lround((lastMaxLength - first.maxLength) * progress));
    shape.minDensity = first.minDensity + (lastMinDensity - first.minDensity) * progress;
    shape.maxDensity = first.maxDensity + (lastMaxDensity - first.maxDensity) * progress;
    return shape;
}

std::vector<Series> SeasonSeries() {
    //       size   n min max  density     checked words  line 3s   last: max  density    floor
    return {
        {5, SeriesShape{5, 3, 5, 0.60, 0.92, 0.95, 9, 12, 1, 6}, 5, 0.60, 0.92, 0.85},
        {7, SeriesShape{7, 3, 6, 0.55, 0.70, 0.85, 10, 14, 2, 6}, 7, 0.56, 0.72, 0.75},
        {9, SeriesShape{9, 3, 7, 0.55, 0.62, 0.70, 11, 17, 2, 0}, 9, 0.55, 0.66, 0.62},
        {10, SeriesShape{10, 3, 8, 0.55, 0.60, 0.70, 12, 18, 2, 0}, 10, 0.55, 0.64, 0.62},
        {11, SeriesShape{10, 4, 9, 0.55, 0.62, 0.70, 11, 18, 2, 0}, 10, 0.56, 0.66, 0.62},
    };
}

Season::Season(const Lexicon& lexicon, uint64_t seed, int threads)
    : lexicon_(lexicon), filler_(lexicon), seed_(seed), threads_(std::max(1, threads)), seriesUsage_(12), lastStage_(12), rank_(lexicon.words.size(), 0) {
    for (const auto& word : lexicon.words) {
        std::vector<std::string> keys;
        for (const auto& clue : word.clues) keys.push_back(Lower(clue.text));
        clueKeys_.push_back(std::move(keys));
    }
}

bool Season::Usable(const ClueUse& use, int id, int seriesSize, int stage, bool relaxed) const {
    if (use.owner != id || seriesSize <= 0) return false;
    if (!(use.series & (1u << seriesSize))) return true;
    return relaxed && stage - use.lastStage[static_cast<size_t>(seriesSize)] >= kRepeatGap;
}

int Season::FreeClues(int id, int seriesSize, int stage, bool relaxed) const {
    int free = 0;
    for (const auto& key : clueKeys_[static_cast<size_t>(id)]) {
        const auto used = usedClues_.find(key);
        free += used == usedClues_.end() || Usable(used->second, id, seriesSize, stage, relaxed);
    }
    return free;
}

Choice Season::ChoiceFor(const Series& series, int stage, bool relaxed, bool freshOnly) {
    auto& seriesUsage = seriesUsage_[static_cast<size_t>(series.size)];
    if (seriesUsage.empty()) seriesUsage.assign(lexicon_.words.size(), 0);
    auto& lastStage = lastStage_[static_cast<size_t>(series.size)];
    if (lastStage.empty()) lastStage.assign(lexicon_.words.size(), 0);
    Choice choice;
    choice.rank = &rank_;
    choice.allowed.resize(lexicon_.byLength.size());
    for (size_t length = 0; length < lexicon_.byLength.size(); ++length) {
        const auto& ids = lexicon_.byLength[length];
        Bits bits = filler_.EmptyBits(static_cast<int>(length));
        for (size_t k = 0; k < ids.size(); ++k) {
            const int id = ids[k];
            const int fresh = FreeClues(id, 0);
            const int free = FreeClues(id, series.size, stage, relaxed);
            // Words with the most unused clues go first, so the season spends them
            // evenly and repeats a clue in another series only when it must; a
            // word the series had lately waits its turn.
            const int uses = seriesUsage[static_cast<size_t>(id)];
            const bool lately = uses > 0 && stage - lastStage[static_cast<size_t>(id)] < kRestStages;
            rank_[static_cast<size_t>(id)] = std::max(0, kSpareClues - fresh) + 8 * (fresh == 0) + 3 * uses + 6 * lately +
                                             8 * !lexicon_.words[static_cast<size_t>(id)].familiar;
            if (free == 0 || (freshOnly && fresh == 0) || uses >= (relaxed ? kMaxUsesRelaxed : kMaxUsesPerSeries) ||
                (lately && !relaxed))
                continue;
            bits[k / 64] |= uint64_t{1} << (k % 64);
        }
        choice.allowed[length] = std::move(bits);
    }
    return choice;
}

std::optional<std::vector<size_t>> Season::TakeClues(const std::vector<int>& ids, double targetLevel, int seriesSize,
                                                     int stage, bool relaxed) {
    std::vector<size_t> picks;
    std::unordered_set<std::string> taken;
    for (int id : ids) {
        const auto& word = lexicon_.words[static_cast<size_t>(id)];
        const auto& keys = clueKeys_[static_cast<size_t>(id)];
        // A clue never printed beats one another series printed; then the
        // level nearest the stage's.
        size_t best = keys.size();
        double bestScore = 0;
        for (size_t c = 0; c < keys.size(); ++c) {
            if (taken.count(keys[c])) continue;
            const auto used = usedClues_.find(keys[c]);
            const bool fresh = used == usedClues_.end();
            if (!fresh && !Usable(used->second, id, seriesSize, stage, relaxed)) continue;
            const bool again = !fresh && (used->second.series & (1u << seriesSize));
            const double score = std::abs(word.clues[c].level - targetLevel) + (fresh ? 0 : 10) + (again ? 10 : 0);
            if (best == keys.size() || score < bestScore) {
                best = c;
                bestScore = score;
            }
        }
        if (best == keys.size()) return std::nullopt;  // two answers wanted the same clue text
        taken.insert(keys[best]);
        picks.push_back(best);
    }
    for (size_t s = 0; s < ids.size(); ++s) {
        const std::string& key = clueKeys_[static_cast<size_t>(ids[s])][picks[s]];
        auto [entry, fresh] = usedClues_.emplace(key, ClueUse{ids[s], 0, {}});
        const bool again = (entry->second.series & (1u << seriesSize)) != 0;
        repeatedInSeries_ += again;
        repeatedClues_ += !fresh && !again;
        entry->second.series |= 1u << seriesSize;
        entry->second.lastStage[static_cast<size_t>(seriesSize)] = stage;
    }
    return picks;
}

std::optional<Level> Season::MakeLevel(const Series& series, int stage, int stages) {
    const double progress = stages > 1 ? static_cast<double>(stage - 1) / (stages - 1) : 0.0;
    SeriesShape shape = series.ShapeAt(progress);
    // Easy clues early, hard ones late.
    const double targetLevel = 1.0 + 2.0 * progress;
    const uint64_t levelSeed = seed_ ^ (static_cast<uint64_t>(series.size) << 32) ^ static_cast<uint64_t>(stage) * 0x9e3779b97f4a7c15ULL;

    // Attempts run a batch at a time on several threads; each has its own
    // random stream, and the first one (in attempt order) that fills wins, so
    // the result does not depend on the number of threads.
    struct Outcome {
        std::optional<levelkit::Grid> pattern;
        levelkit::Slots slots;
        std::optional<std::vector<int>> ids;
    };
    std::vector<Outcome> outcomes(kBatch);
    Choice choice;
    bool relaxed = false, freshOnly = false;
    for (int first = 1; first <= kAttempts; first += kBatch) {
        // First only words with a clue never printed, so no clue text comes
        // twice in the season where it can be helped; words the series had
        // lately come back only when the level cannot do without.
        const bool relax = first > kStrictAttempts;
        const bool onlyFresh = first <= kFreshAttempts;
        if (relaxed != relax || freshOnly != onlyFresh || first == 1) choice = ChoiceFor(series, stage, relax, onlyFresh);
        relaxed = relax;
        freshOnly = onlyFresh;
        // A hard level may leave more letters uncrossed, as far as the
        // series' mean allows.
        const size_t at = static_cast<size_t>(series.size);
        shape.minChecked = relax ? std::max(series.checkedFloor, series.first.minChecked * (levels_[at] + 1) - checkedSum_[at])
                                 : series.first.minChecked;
        std::atomic<int> next{0};
        auto work = [&] {
            for (int k; (k = next++) < kBatch;) {
                Rng rng(levelSeed + static_cast<uint64_t>(first + k) * 0xbf58476d1ce4e5b9ULL);
                Outcome& out = outcomes[static_cast<size_t>(k)];
                out = Outcome{};
                out.pattern = MakePattern(shape, rng);
                if (!out.pattern) continue;
                out.slots = levelkit::FindSlots(*out.pattern);
                if (!ReminderFits(out.slots)) {
                    out.pattern.reset();
                    continue;
                }
                out.ids = filler_.Fill(*out.pattern, out.slots, choice, rng, kFillSteps);
            }
        };
        std::vector<std::thread> threads;
        for (int t = 1; t < threads_; ++t) threads.emplace_back(work);
        work();
        for (auto& thread : threads) thread.join();

        for (int k = 0; k < kBatch; ++k) {
            ++attempts_;
            Outcome& out = outcomes[static_cast<size_t>(k)];
            if (!out.pattern) {
                ++misses_.noPattern;
                continue;
            }
            if (!out.ids) {
                ++misses_.unfilled;
                continue;
            }
            if (SharesTooMuch(series.size, *out.ids)) {
                ++misses_.lookAlikes;
                continue;
            }
            auto picks = TakeClues(*out.ids, targetLevel, series.size, stage, relaxed);
            if (!picks) {
                ++misses_.clueClashes;
                continue;
            }
            return Build(series, stage, *out.pattern, out.slots, *out.ids, *picks);
        }
    }
    return std::nullopt;
}

bool Season::SharesTooMuch(int seriesSize, const std::vector<int>& ids) const {
    std::vector<int> mine = ids;
    std::sort(mine.begin(), mine.end());
    for (const auto& earlier : seriesLevels_[static_cast<size_t>(seriesSize)]) {
        std::vector<int> common;
        std::set_intersection(mine.begin(), mine.end(), earlier.begin(), earlier.end(), std::back_inserter(common));
        if (common.size() > levelkit::kMaxSharedAnswers) return true;
    }
    return false;
}

Level Season::Build(const Series& series, int stage, const levelkit::Grid& pattern, const levelkit::Slots& slots,
                    const std::vector<int>& ids, const std::vector<size_t>& picks) {
    std::vector<int> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    seriesLevels_[static_cast<size_t>(series.size)].push_back(std::move(sorted));
    Level level;
    level.name = fmt::format("season1_{0}x{0}_{1}", series.size, stage);
    level.grid = pattern;
    level.slots = slots;
    checkedSum_[static_cast<size_t>(series.size)] += levelkit::CheckedShare(pattern);
    ++levels_[static_cast<size_t>(series.size)];
    const size_t acrossCount = slots.across.size();
    for (size_t s = 0; s < ids.size(); ++s) {
        const int id = ids[s];
        const auto& word = lexicon_.words[static_cast<size_t>(id)];
        const auto& slot = s < acrossCount ? slots.across[s] : slots.down[s - acrossCount];
        for (int i = 0; i < slot.length; ++i) level.grid.At(slot.RowAt(i), slot.ColAt(i)) = word.text[static_cast<size_t>(i)];
        const auto& clue = word.clues[picks[s]];
        (s < acrossCount ? level.acrossClues : level.downClues).push_back(clue.text);
        ++cluesByLevel_[static_cast<size_t>(clue.level)];
        unfamiliar_ += !word.familiar;
        ++seriesUsage_[static_cast<size_t>(series.size)][static_cast<size_t>(id)];
        lastStage_[static_cast<size_t>(series.size)][static_cast<size_t>(id)] = stage;
    }
    return level;
}

} // namespace levelgen
