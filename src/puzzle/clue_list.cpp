/*
 * Polls the engine each frame and turns its word slots into the rows of two lists, one for each
 * direction. Awake has to wire both sides before Update runs; Update sizes the panels, splits the
 * slots by direction and passes them to Show, which stores the rows that Fill later reads through
 * the list's callback. A click takes the way back: OnClue turns a row index into a slot by
 * counting the slots in the order Update used.
 */
#include "puzzle/clue_list.h"

#include <algorithm>
#include <string>

#include "data/extension_method.h"
#include "platform/button.h"
#include "platform/list_view.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/scene_file.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "puzzle/engine.h"
#include "puzzle/ingame_ui_controller.h"
#include "ui/popup_manager.h"

namespace InGame {

namespace {

constexpr Platform::Color kClueColor{0.353f, 0.239f, 0.157f, 1};
constexpr Platform::Color kSolvedColor{0.353f, 0.239f, 0.157f, 0.45f};

// A null node, a child that is not found and a child without the component all give null, so
// callers test once.
template <typename T>
T* ComponentOf(Platform::Node* node, std::string_view child) {
    Platform::Node* n = node ? node->Find(child) : nullptr;
    return n ? n->GetComponent<T>() : nullptr;
}

void SetTextIfChanged(Platform::Text* text, const std::string& value) {
    if (text && text->text() != value) text->SetText(value);
}

} // namespace

ClueList::ClueList(Platform::SceneBinder& binder) {
    BIND_FIELD(binder, m_Backdrop);
    BIND_FIELD(binder, m_AcrossPanel);
    BIND_FIELD(binder, m_DownPanel);
    BIND_FIELD(binder, m_AcrossList);
    BIND_FIELD(binder, m_DownList);
}

// Half the width left beside the design area, less a margin at both edges. With 1000 units free a
// side has 500 - 56 = 444; with 700 free, 350 - 56 = 294 is under the minimum and gives 0; with
// 1400 free, 644 is cut to 620.
float ClueList::PanelWidth() {
    const float scale = Platform::Screen::canvasScale();
    if (scale <= 0) return 0;
    const float side = (static_cast<float>(Platform::Screen::width()) / scale - Platform::Scene::kDesignWidth) / 2;
    const float width = std::min(side - 2 * kMargin, kMaxPanelWidth);
    return width >= kMinPanelWidth ? width : 0;
}

void ClueList::Awake() {
    across_.panel = m_AcrossPanel;
    across_.list = m_AcrossList;
    across_.across = true;
    down_.panel = m_DownPanel;
    down_.list = m_DownList;
    down_.across = false;
    Wire(across_);
    Wire(down_);
}

void ClueList::Wire(Side& side) {
    side.heading = ComponentOf<Platform::Text>(side.panel, "Heading");
    if (side.panel) side.panel->SetActive(false);
    if (!side.list) return;
    const bool across = side.across;
    side.list->onCellCreated = [this, across](Platform::Node* cell) {
        if (auto* button = cell->GetComponent<Platform::Button>()) {
            // Held as a reference, not a pointer: the row node may be gone when the click arrives,
            // and get() then gives null.
            Platform::NodeRef ref = cell->ref();
            button->onClick.AddListener([this, across, ref] {
                // A row node is named after the item it shows.
                if (Platform::Node* row = ref.get()) OnClue(across, VornUtil::ExtensionMethod::IntValue(row->name()));
            });
        }
    };
    // Points at the across_ or down_ member, so the callback reads whatever rows Show stored last,
    // not a copy from Awake.
    const Side* self = &side;
    side.list->onUpdateItem = [this, self](Platform::Node* cell, int index) { Fill(*self, cell, index); };
}

void ClueList::Update() {
    const float width = UIController::IsIngamePlaying() ? PanelWidth() : 0;
    const bool shown = width > 0;
    PopupManager::SetDimBesideTheGame(shown);
    for (Platform::Node* part : {across_.panel, down_.panel, m_Backdrop}) {
        if (part && part->activeSelf() != shown) part->SetActive(shown);
    }
    if (!shown) {
        // Forgetting the size makes the next showing lay the panels out again, even in an
        // unchanged window.
        laidOutFor_ = {};
        return;
    }
    const std::pair<int, int> screen{Platform::Screen::width(), Platform::Screen::height()};
    if (screen != laidOutFor_) {
        laidOutFor_ = screen;
        for (Side* side : {&across_, &down_}) {
            if (side->panel) side->panel->SetSizeDelta({width, side->panel->sizeDelta().y});
        }
        if (m_Backdrop) {
            // The scale is above 0 here: PanelWidth gives 0 otherwise and Update has already
            // returned.
            const float scale = Platform::Screen::canvasScale();
            m_Backdrop->SetSizeDelta({static_cast<float>(Platform::Screen::width()) / scale - Platform::Scene::kDesignWidth,
                                      static_cast<float>(Platform::Screen::height()) / scale - Platform::Scene::kDesignHeight});
        }
    }
    SetTextIfChanged(across_.heading, VornUtil::ExtensionMethod::Locale("CLUES_ACROSS"));
    SetTextIfChanged(down_.heading, VornUtil::ExtensionMethod::Locale("CLUES_DOWN"));

    const std::vector<WordSlot> slots = Engine::WordSlots();
    const int currentSlot = Engine::CurrentSlotIndex(slots);
    for (Side* side : {&across_, &down_}) {
        std::vector<Row> rows;
        int current = -1;
        for (size_t i = 0; i < slots.size(); ++i) {
            if (slots[i].across != side->across) continue;
            // The size before the push is the index this row is about to get. For slots across,
            // down, across with slot 2 current, the across side gets 1 and the down side keeps -1,
            // which highlights nothing.
            if (static_cast<int>(i) == currentSlot) current = static_cast<int>(rows.size());
            rows.push_back({slots[i].number, slots[i].clue, slots[i].solved()});
        }
        Show(*side, std::move(rows), current);
    }
}

void ClueList::Show(Side& side, std::vector<Row> rows, int current) {
    if (!side.list) return;
    const bool newRows = rows != side.rows;
    const bool newCurrent = current != side.current;
    if (!newRows && !newCurrent) return;
    // A row that only became solved does not count as a new stage, so solving a word keeps the
    // scroll position. The sizes are compared first because std::equal reads as many old rows as
    // there are new ones.
    const bool newStage = rows.size() != side.rows.size() ||
                          !std::equal(rows.begin(), rows.end(), side.rows.begin(), [](const Row& a, const Row& b) {
                              return a.number == b.number && a.clue == b.clue;
                          });
    // Stored before the list is touched, since Fill reads both members.
    side.rows = std::move(rows);
    side.current = current;
    if (newStage) {
        side.list->SetItemCount(static_cast<int>(side.rows.size()));
        side.list->SetScrollPosition(0);
    }
    side.list->Refresh();
    if (newCurrent || newStage) KeepInView(side);
}

void ClueList::Fill(const Side& side, Platform::Node* cell, int index) const {
    if (index < 0 || static_cast<size_t>(index) >= side.rows.size()) return;
    const Row& row = side.rows[static_cast<size_t>(index)];
    SetTextIfChanged(ComponentOf<Platform::Text>(cell, "Number"), std::to_string(row.number));
    if (auto* clue = ComponentOf<Platform::Text>(cell, "Clue")) {
        SetTextIfChanged(clue, row.clue);
        clue->SetColor(row.solved ? kSolvedColor : kClueColor);
    }
    if (Platform::Node* highlight = cell->Find("Highlight")) highlight->SetActive(index == side.current);
    if (Platform::Node* solved = cell->Find("Solved")) solved->SetActive(row.solved);
}

// Scrolls only when the current row is not wholly visible. With cells of 60, spacing 10 and no
// padding, row 4 spans 280 to 340; in a view of 300 at scroll 0 it is cut off, so the list scrolls
// to row 3.
void ClueList::KeepInView(const Side& side) const {
    if (side.current < 0 || !side.list) return;
    const Platform::ListViewDef& def = side.list->def();
    const float step = def.cellHeight + def.spacing;
    const float top = def.paddingTop + static_cast<float>(side.current) * step;
    const float view = side.list->node()->rect().height;
    const float scroll = side.list->scrollPosition();
    if (top >= scroll && top + def.cellHeight <= scroll + view) return;
    // The row before the current one stays visible above it, for context.
    side.list->ScrollTo(std::max(side.current - 1, 0));
}

void ClueList::OnClue(bool across, int index) {
    // Clicks beside the game pass the popups' blocker; a popup on top keeps the stage as it is.
    if (PopupManager::GetPopupCount() > 0 || !UIController::IsIngamePlaying()) return;
    const std::vector<WordSlot> slots = Engine::WordSlots();
    int k = 0;
    for (const WordSlot& slot : slots) {
        if (slot.across != across) continue;
        // Only slots of the clicked direction raise k, so index 1 means the second across slot
        // however many down slots lie between.
        if (k++ != index) continue;
        if (!slot.solved()) Engine::SelectWord(slot.blocks.front(), across);
        return;
    }
}

void ClueList::RegisterController() {
    Platform::SceneFile::RegisterController("InGame.ClueList", [](Platform::Node& node, Platform::SceneBinder& binder) {
        return node.AddComponent<ClueList>(binder);
    });
}

} // namespace InGame
