// Keyboard play: moving the current word with the arrows, Space and Tab, and
// the list of word slots the clue list shows.
#include <algorithm>

#include "puzzle/engine.h"

namespace InGame {

namespace {

// A null cell counts as no letter, so callers can test a neighbour or a board lookup without
// checking it first.
bool IsLetter(const Block* b) { return b && b->m_State != Block::State::None; }
// Done cells are left out because their letter is settled; the arrow keys step over them as they
// do over blocked ones.
bool IsOpen(const Block* b) { return IsLetter(b) && b->m_State != Block::State::Done; }

} // namespace

// A slot without blocks would count as solved; WordSlots builds none, since it always starts a
// slot with its first cell.
bool WordSlot::solved() const {
    return std::all_of(blocks.begin(), blocks.end(), [](const Block* b) { return b->m_State == Block::State::Done; });
}

// Rebuilds the list from the board's neighbour links at each call, so the solved states are
// current. It is empty before a stage is laid out.
std::vector<WordSlot> Engine::WordSlots() {
    Engine& engine = Instance();
    std::vector<WordSlot> slots;
    if (!engine.crossWordBase || !engine.activeCrossword) return slots;
    for (const bool across : {true, false}) {
        const auto& clues = across ? engine.acrossClues : engine.downClues;
        std::vector<WordSlot> ofAxis;
        for (Block* block : engine.crossWordBase->blocks) {
            if (!IsLetter(block) || block->questionNumber == 0) continue;
            Block* before = across ? block->left : block->up;
            Block* after = across ? block->right : block->down;
            // A word starts where nothing precedes the cell on this axis and something follows it.
            // A numbered cell can therefore open an across slot, a down slot or both.
            if (before || !after) continue;
            WordSlot slot;
            slot.number = block->questionNumber;
            slot.across = across;
            if (const auto it = clues.find(slot.number); it != clues.end()) slot.clue = it->second;
            for (Block* b = block; b; b = across ? b->right : b->down) slot.blocks.push_back(b);
            ofAxis.push_back(std::move(slot));
        }
        std::stable_sort(ofAxis.begin(), ofAxis.end(),
                         [](const WordSlot& a, const WordSlot& b) { return a.number < b.number; });
        slots.insert(slots.end(), std::make_move_iterator(ofAxis.begin()), std::make_move_iterator(ofAxis.end()));
    }
    return slots;
}

// Compares the direction as well as the cells, with rowToggle true meaning across.
int Engine::CurrentSlotIndex(const std::vector<WordSlot>& slots) {
    const Engine& engine = Instance();
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].across == engine.rowToggle && slots[i].blocks == engine.currentQuestionBlocks) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Engine::SelectWord(Block* seed, bool across) {
    if (!seed) return;
    Engine& engine = Instance();
    // Select tries the other orientation than the last one first.
    engine.rowToggle = !across;
    engine.Select(seed);
}

bool Engine::MoveSelection(int dx, int dy) {
    Engine& engine = Instance();
    Base* board = engine.crossWordBase;
    Block* from = engine.currentBlock;
    // Without a current cell the search starts from the first cell of the current word.
    if (!from && !engine.currentQuestionBlocks.empty()) from = engine.currentQuestionBlocks.front();
    if (!board || !from || (dx == 0 && dy == 0)) return false;
    // True when the arrow runs along the current word, for instance Left or Right while an across
    // word is current.
    const bool alongWord = (dx != 0) == engine.rowToggle;
    const int rows = board->rowCnt();
    // idx counts cells row by row: on a board of 7 rows, idx 16 is x 2, y 2.
    const int x = from->idx % rows;
    const int y = from->idx / rows;
    for (int k = 1; k < rows; ++k) {
        Block* cell = (*board)(x + dx * k, y + dy * k);
        if (!cell) break;
        if (!IsOpen(cell)) continue;
        // Selecting another cell of the same word would not leave it, so the search goes on past
        // its end.
        if (alongWord && std::find(engine.currentQuestionBlocks.begin(), engine.currentQuestionBlocks.end(), cell) !=
                             engine.currentQuestionBlocks.end()) {
            continue;
        }
        SelectWord(cell, dx != 0);
        return true;
    }
    return false;
}

void Engine::SwitchDirection() {
    Engine& engine = Instance();
    if (engine.currentBlock) engine.Select(engine.currentBlock);
}

bool Engine::SelectNextUnsolvedWord(int step) {
    const std::vector<WordSlot> slots = WordSlots();
    if (slots.empty()) return false;
    const auto count = static_cast<int>(slots.size());
    int at = CurrentSlotIndex(slots);
    // With no current slot, step 1 begins at slot 0, and step -1 begins at the last slot.
    if (at < 0) at = step > 0 ? -1 : 0;
    for (int k = 1; k <= count; ++k) {
        // Adding count keeps the index from going negative: with 5 slots, at 0 and step -1, -1
        // becomes 4. The last round comes back to the current slot.
        const WordSlot& slot = slots[static_cast<size_t>(((at + step * k) % count + count) % count)];
        if (slot.solved()) continue;
        SelectWord(slot.blocks.front(), slot.across);
        return true;
    }
    return false;
}

} // namespace InGame
