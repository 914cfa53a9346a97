/*
 * Fills the slots of a pattern with words by backtracking over bit sets. The Filler constructor
 * builds, for each word length, letter and position, a mask of the words that match; Fill turns
 * the slots into lists of grid cells and hands them to a Search made for that one call. Search
 * finds the words open to a slot by ANDing masks with the allowed set, places one, and calls
 * itself for the next slot. Its letters and assignments are shared by all depths, so each failed
 * try must undo exactly what it wrote. The lexicon is held by reference and must stay unchanged
 * while the Filler lives, as the bits stand for positions in its lists.
 */
#include "levelgen/filler.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace levelgen {
namespace {

constexpr size_t kTries = 20;  // the best scored words tried before backing up
constexpr double kNoise = 1.5;  // random spread of the scores, so fills differ
constexpr double kRankWeight = 1.0;  // how much a word's rank weighs against room

struct SlotCells {
    int length = 0;
    std::vector<int> cells;  // grid indexes
};

class Search {
public:
    // Builds the reverse index from cell to slots, which lets a placed letter find the slots it
    // affects without scanning them all.
    Search(const Filler& filler, const Lexicon& lexicon, const Choice& choice, Rng& rng, long stepLimit,
           std::vector<SlotCells> slots, int cellCount)
        : filler_(filler), lexicon_(lexicon), choice_(choice), rng_(rng), stepLimit_(stepLimit),
          slots_(std::move(slots)), letters_(static_cast<size_t>(cellCount), 0), assigned_(slots_.size(), -1) {
        crossing_.resize(static_cast<size_t>(cellCount));
        for (size_t s = 0; s < slots_.size(); ++s) {
            for (int cell : slots_[s].cells) crossing_[static_cast<size_t>(cell)].push_back(static_cast<int>(s));
        }
    }

    bool Run() { return Step(); }
    const std::vector<int>& Assigned() const { return assigned_; }

private:
    // The words that fit the slot's letters so far, as bits over its length's words.
    void Domain(size_t s, Bits& out) const {
        const SlotCells& slot = slots_[s];
        // A copy, since the loop narrows it. The allowed set must have as many blocks as the masks
        // and no bits set past the last word: with no letters placed yet nothing else clears them,
        // and Step would index beyond the word list.
        out = choice_.allowed[static_cast<size_t>(slot.length)];
        for (int i = 0; i < slot.length; ++i) {
            const char letter = letters_[static_cast<size_t>(slot.cells[static_cast<size_t>(i)])];
            if (!letter) continue;
            const uint64_t* bits = filler_.Mask(slot.length, i, letter - 'a');
            for (size_t b = 0; b < out.size(); ++b) out[b] &= bits[b];
        }
    }

    static int Count(const Bits& bits) {
        int count = 0;
        for (uint64_t word : bits) count += std::popcount(word);
        return count;
    }

    // An answer, or another form of it (cat / cats), is in the level already.
    bool InLevel(int id) const {
        const int stem = lexicon_.words[static_cast<size_t>(id)].stem;
        return std::any_of(assigned_.begin(), assigned_.end(),
                           [&](int other) { return other >= 0 && lexicon_.words[static_cast<size_t>(other)].stem == stem; });
    }

    // One call fills one slot and recurses for the rest. True leaves the full assignment in
    // assigned_; false means the caller must take back its own word.
    bool Step() {
        if (++steps_ > stepLimit_) return false;
        int best = -1;
        int bestCount = 0;
        Bits scratch;
        for (size_t s = 0; s < slots_.size(); ++s) {
            if (assigned_[s] >= 0) continue;
            Domain(s, scratch);
            const int count = Count(scratch);
            // An open slot that nothing fits makes the whole branch hopeless, whichever slot would
            // be filled next.
            if (count == 0) return false;
            // Ties keep the earlier slot. A slot whose letters were all supplied by its crossings
            // is still open and is picked here too, so its word gets an id and passes the InLevel
            // test.
            if (best < 0 || count < bestCount) {
                best = static_cast<int>(s);
                bestCount = count;
            }
        }
        if (best < 0) return true;

        const SlotCells& slot = slots_[static_cast<size_t>(best)];
        Bits domain;
        Domain(static_cast<size_t>(best), domain);
        const auto& ids = lexicon_.byLength[static_cast<size_t>(slot.length)];
        // Every word that fits, scored by the room it leaves its crossing slots
        // against its rank; ties fall in a random order.
        const auto room = CrossingRoom(slot, static_cast<size_t>(best));
        std::vector<std::pair<double, int>> candidates;
        for (size_t b = 0; b < domain.size(); ++b) {
            // Clearing the lowest set bit each round visits just the words that fit. Bit 3 of
            // block 1 is entry 1 * 64 + 3 = 67 of the length's list, which ids turns into a word
            // id.
            for (uint64_t bits = domain[b]; bits; bits &= bits - 1) {
                const int id = ids[b * 64 + static_cast<size_t>(std::countr_zero(bits))];
                const std::string& text = lexicon_.words[static_cast<size_t>(id)].text;
                double score = 0;
                bool open = true;
                for (int i = 0; i < slot.length && open; ++i) {
                    const auto& counts = room[static_cast<size_t>(i)];
                    if (counts.empty()) continue;
                    const int count = counts[static_cast<size_t>(text[static_cast<size_t>(i)] - 'a')];
                    open = count > 0;
                    // Adding logarithms favours even room over one wide and one tight crossing:
                    // counts 5 and 5 score about 3.58, counts 1 and 9 about 3.00, though both
                    // total 10.
                    score += std::log(static_cast<double>(count) + 1.0);
                }
                if (!open) continue;
                const double rank = (*choice_.rank)[static_cast<size_t>(id)];
                // The shift leaves 53 bits of a 64-bit draw, and the divisor is 2^53, so the noise
                // runs from 0 to just under kNoise.
                const double noise = static_cast<double>(rng_.Next() >> 11) / 9007199254740992.0 * kNoise;
                // Negated so that an ascending sort puts the best word first. Each step of rank
                // costs kRankWeight, so a word with much more room can still pass one of lower
                // rank.
                candidates.emplace_back(-(score - kRankWeight * rank + noise), id);
            }
        }
        // Only the first kTries need to be in order. The cut also makes the search incomplete:
        // failing here does not prove that no word would have worked.
        const size_t tries = std::min<size_t>(candidates.size(), kTries);
        std::partial_sort(candidates.begin(), candidates.begin() + static_cast<long>(tries), candidates.end());

        for (size_t t = 0; t < tries; ++t) {
            const int id = candidates[t].second;
            // Tested after the cut, so a word refused here still uses up one of the tries.
            if (InLevel(id)) continue;
            const std::string& text = lexicon_.words[static_cast<size_t>(id)].text;
            std::vector<int> placed;
            for (int i = 0; i < slot.length; ++i) {
                char& letter = letters_[static_cast<size_t>(slot.cells[static_cast<size_t>(i)])];
                // Letters already there belong to a crossing word as well. Only newly written
                // cells go into placed, so the undo below leaves the crossing word whole.
                if (!letter) {
                    letter = text[static_cast<size_t>(i)];
                    placed.push_back(slot.cells[static_cast<size_t>(i)]);
                }
            }
            // Set before CrossingsOpen, which skips assigned slots and so looks at the crossing
            // ones alone.
            assigned_[static_cast<size_t>(best)] = id;
            // Testing the crossings first rejects a dead end without spending a step.
            if (CrossingsOpen(placed) && Step()) return true;
            assigned_[static_cast<size_t>(best)] = -1;
            for (int cell : placed) letters_[static_cast<size_t>(cell)] = 0;
            // Once the budget is spent, every depth returns at its first failure instead of trying
            // its remaining words.
            if (steps_ > stepLimit_) return false;
        }
        return false;
    }

    // For each letter of the slot that an open slot crosses: how many words of
    // that slot would fit with each letter a-z there (empty when none crosses).
    std::vector<std::vector<int>> CrossingRoom(const SlotCells& slot, size_t self) const {
        std::vector<std::vector<int>> room(static_cast<size_t>(slot.length));
        Bits scratch;
        for (int i = 0; i < slot.length; ++i) {
            const int cell = slot.cells[static_cast<size_t>(i)];
            // All words still fitting the slot share this letter, so its room could not tell them
            // apart.
            if (letters_[static_cast<size_t>(cell)]) continue;
            for (int s : crossing_[static_cast<size_t>(cell)]) {
                if (static_cast<size_t>(s) == self || assigned_[static_cast<size_t>(s)] >= 0) continue;
                const SlotCells& other = slots_[static_cast<size_t>(s)];
                const int at = static_cast<int>(std::find(other.cells.begin(), other.cells.end(), cell) - other.cells.begin());
                // The shared cell is still empty, so this set is not yet narrowed at that position
                // and each letter's mask can be counted against it.
                Domain(static_cast<size_t>(s), scratch);
                auto& counts = room[static_cast<size_t>(i)];
                counts.assign(26, 0);
                for (int letter = 0; letter < 26; ++letter) {
                    const uint64_t* bits = filler_.Mask(other.length, at, letter);
                    int count = 0;
                    for (size_t b = 0; b < scratch.size(); ++b) count += std::popcount(scratch[b] & bits[b]);
                    counts[static_cast<size_t>(letter)] = count;
                }
            }
        }
        return room;
    }

    // Every slot crossing a newly placed letter must still have a word that fits.
    bool CrossingsOpen(const std::vector<int>& placed) const {
        Bits scratch;
        for (int cell : placed) {
            for (int s : crossing_[static_cast<size_t>(cell)]) {
                if (assigned_[static_cast<size_t>(s)] >= 0) continue;
                Domain(static_cast<size_t>(s), scratch);
                if (Count(scratch) == 0) return false;
            }
        }
        return true;
    }

    const Filler& filler_;
    const Lexicon& lexicon_;
    const Choice& choice_;
    Rng& rng_;
    long stepLimit_;
    long steps_ = 0;
    // Must stay declared before assigned_, whose initializer reads the size of slots_ after the
    // move.
    std::vector<SlotCells> slots_;
    std::vector<char> letters_;
    std::vector<int> assigned_;
    std::vector<std::vector<int>> crossing_;
};

} // namespace

Filler::Filler(const Lexicon& lexicon) : lexicon_(lexicon) {
    masks_.resize(lexicon.byLength.size());
    for (size_t length = 0; length < lexicon.byLength.size(); ++length) {
        const auto& ids = lexicon.byLength[length];
        const size_t blocks = Blocks(static_cast<int>(length));
        auto& mask = masks_[length];
        mask.assign(length * 26 * blocks, 0);
        for (size_t k = 0; k < ids.size(); ++k) {
            const std::string& text = lexicon.words[static_cast<size_t>(ids[k])].text;
            for (size_t p = 0; p < length; ++p) {
                // The bit is the word's place in its length's list, not its id. With 70 words of
                // length 3 there are 2 blocks; word 67 with 'c' at position 1 sets bit 3 of entry
                // (1 * 26 + 2) * 2 + 1 = 57. Texts must be lower-case a to z, or the index leaves
                // its row.
                mask[(p * 26 + static_cast<size_t>(text[p] - 'a')) * blocks + k / 64] |= uint64_t{1} << (k % 64);
            }
        }
    }
}

// Rounds up to whole 64-bit blocks: 0 words need 0, 64 need 1, 65 need 2.
size_t Filler::Blocks(int length) const { return (lexicon_.byLength[static_cast<size_t>(length)].size() + 63) / 64; }

const uint64_t* Filler::Mask(int length, int position, int letter) const {
    return masks_[static_cast<size_t>(length)].data() +
           static_cast<size_t>(position * 26 + letter) * Blocks(length);
}

std::optional<std::vector<int>> Filler::Fill(const levelkit::Grid& pattern, const levelkit::Slots& slots, const Choice& choice,
                                             Rng& rng, long stepLimit) const {
    std::vector<SlotCells> cells;
    for (const auto* list : {&slots.across, &slots.down}) {
        for (const auto& slot : *list) {
            SlotCells entry{slot.length, {}};
            // Across and down slots get the same index for a shared cell, which is how crossings
            // are found: row 2, column 3 in a grid of 7 is 17. Only the pattern's size is used,
            // not its letters.
            for (int i = 0; i < slot.length; ++i) entry.cells.push_back(slot.RowAt(i) * pattern.n + slot.ColAt(i));
            cells.push_back(std::move(entry));
        }
    }
    Search search(*this, lexicon_, choice, rng, stepLimit, std::move(cells), pattern.n * pattern.n);
    // Nothing comes back both when the search runs out of words and when it runs out of steps; the
    // caller cannot tell which.
    if (!search.Run()) return std::nullopt;
    return search.Assigned();
}

} // namespace levelgen
