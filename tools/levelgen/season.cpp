#include "levelgen/season.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace levelgen {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Grids of under nine down words need enough across words for the reminder list.
bool ReminderFits(const levelkit::Slots& slots) {
    return slots.across.size() + slots.down.size() >= static_cast<size_t>(kReminderLines);
}

} // namespace

std::vector<Series> SeasonSeries() {
    return {
        {5, SeriesShape{5, 3, 5, 0.0, 16, 0.64, 0.84, 9}, 0.30, 0.80},
        {7, SeriesShape{7, 3, 7, -1.0, 3, 0.56, 0.72, 9}, 0.25, 0.80},
        {9, SeriesShape{9, 4, 8, -1.0, 3, 0.55, 0.68, 11}, 0.25, 0.85},
        {10, SeriesShape{10, 4, 8, -1.0, 3, 0.55, 0.66, 12}, 0.25, 0.85},
        {11, SeriesShape{10, 4, 10, 1.0, 4, 0.62, 0.74, 9}, 0.35, 1.0},
    };
}

Season::Season(const Lexicon& lexicon, uint64_t seed)
    : lexicon_(lexicon), filler_(lexicon), seed_(seed), usage_(lexicon.words.size(), 0), seriesUsage_(12),
      firstFree_(lexicon.words.size(), 0) {
    for (const auto& word : lexicon.words) {
        std::vector<std::string> keys;
        for (const auto& clue : word.clues) keys.push_back(Lower(clue));
        clueKeys_.push_back(std::move(keys));
    }
}

bool Season::HasFreeClue(int id) {
    // Clues are only ever taken, so the first free one never moves back.
    const auto& keys = clueKeys_[static_cast<size_t>(id)];
    size_t& next = firstFree_[static_cast<size_t>(id)];
    while (next < keys.size() && usedClues_.count(keys[next])) ++next;
    return next < keys.size();
}

Choice Season::ChoiceFor(const Series& series, int stage, int stages, double widen) {
    auto& seriesUsage = seriesUsage_[static_cast<size_t>(series.size)];
    if (seriesUsage.empty()) seriesUsage.assign(lexicon_.words.size(), 0);
    const double progress = stages > 1 ? static_cast<double>(stage - 1) / (stages - 1) : 0.0;
    const double share = std::min(1.0, series.firstShare + (series.lastShare - series.firstShare) * progress + widen);
    Choice choice;
    choice.usage = &usage_;
    choice.allowed.resize(lexicon_.byLength.size());
    for (size_t length = 0; length < lexicon_.byLength.size(); ++length) {
        const auto& ids = lexicon_.byLength[length];
        Bits bits = filler_.EmptyBits(static_cast<int>(length));
        const size_t open = static_cast<size_t>(std::ceil(share * static_cast<double>(ids.size())));
        for (size_t k = 0; k < open && k < ids.size(); ++k) {
            const int id = ids[k];
            if (seriesUsage[static_cast<size_t>(id)] >= kMaxUsesPerSeries || !HasFreeClue(id)) continue;
            bits[k / 64] |= uint64_t{1} << (k % 64);
        }
        choice.allowed[length] = std::move(bits);
    }
    return choice;
}

std::optional<std::vector<std::string>> Season::TakeClues(const std::vector<int>& ids) {
    std::vector<std::string> clues;
    std::unordered_set<std::string> taken;
    for (int id : ids) {
        const std::string* pick = nullptr;
        const auto& word = lexicon_.words[static_cast<size_t>(id)];
        for (size_t c = 0; c < word.clues.size(); ++c) {
            const std::string& key = clueKeys_[static_cast<size_t>(id)][c];
            if (usedClues_.count(key) || taken.count(key)) continue;
            pick = &word.clues[c];
            taken.insert(key);
            break;
        }
        if (!pick) return std::nullopt;  // two synonyms wanted the same definition
        clues.push_back(*pick);
    }
    usedClues_.insert(taken.begin(), taken.end());
    return clues;
}

std::optional<Level> Season::MakeLevel(const Series& series, int stage, int stages) {
    Rng rng(seed_ ^ (static_cast<uint64_t>(series.size) << 32) ^ static_cast<uint64_t>(stage) * 0x9e3779b97f4a7c15ULL);
    double widen = 0;
    Choice choice = ChoiceFor(series, stage, stages, widen);
    for (int attempt = 1; attempt <= 4000; ++attempt) {
        ++attempts_;
        if (attempt % 400 == 0) {
            // Patterns keep failing with this stage's words: open a few rarer ones.
            widen += 0.1;
            choice = ChoiceFor(series, stage, stages, widen);
        }
        auto pattern = MakePattern(series.shape, rng);
        if (!pattern) {
            ++misses_.thinPatterns;
            continue;
        }
        const levelkit::Slots slots = levelkit::FindSlots(*pattern);
        if (!ReminderFits(slots)) {
            ++misses_.thinPatterns;
            continue;
        }
        auto ids = filler_.Fill(*pattern, slots, choice, rng, 4000);
        if (!ids) {
            ++misses_.unfilled;
            continue;
        }
        auto clues = TakeClues(*ids);
        if (!clues) {
            ++misses_.clueClashes;
            continue;
        }

        Level level;
        level.name = fmt::format("season1_{0}x{0}_{1}", series.size, stage);
        level.grid = *pattern;
        level.slots = slots;
        const size_t acrossCount = slots.across.size();
        for (size_t s = 0; s < ids->size(); ++s) {
            const int id = (*ids)[s];
            const auto& slot = s < acrossCount ? slots.across[s] : slots.down[s - acrossCount];
            const std::string& text = lexicon_.words[static_cast<size_t>(id)].text;
            for (int i = 0; i < slot.length; ++i) level.grid.At(slot.RowAt(i), slot.ColAt(i)) = text[static_cast<size_t>(i)];
            (s < acrossCount ? level.acrossClues : level.downClues).push_back((*clues)[s]);
            ++usage_[static_cast<size_t>(id)];
            ++seriesUsage_[static_cast<size_t>(series.size)][static_cast<size_t>(id)];
        }
        return level;
    }
    return std::nullopt;
}

} // namespace levelgen
