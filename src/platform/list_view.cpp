/*
 * Spreads a small pool of row cells over a longer list of items as the scroll offset changes.
 * Setters mark the layout dirty, and Relayout adds missing cells, matches cells to items, places
 * them and has new rows filled. Drag and wheel input go through SetScrollPosition, which keeps the
 * offset in range. Update lets the list coast after a drag and does any layout still pending.
 * Relayout does nothing until there is both a node and a template.
 */
#include "platform/list_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/canvas_group.h"
#include "platform/frame_clock.h"
#include "platform/frame_loop.h"
#include "platform/node.h"

namespace Platform {

ListView::~ListView() = default;

void ListView::SetDef(const ListViewDef& def) {
    def_ = def;
    dirty_ = refillAll_ = true;
}

void ListView::Awake() { EnsureContent(); }

void ListView::EnsureContent() {
    if (content_ || !node()) return;
    // An existing "Content" child is adopted, and one is added only if the lookup finds none.
    content_ = node()->Find("Content");
    if (!content_) {
        content_ = node()->AddChild("Content");
        content_->StretchToParent();
    }
    if (!node()->GetComponent<RectMask>()) node()->AddComponent<RectMask>();
}

void ListView::SetTemplate(std::unique_ptr<Node> cellTemplate) {
    template_ = std::move(cellTemplate);
    // Cells of an old template go; new ones are made on the next layout.
    for (Cell& c : cells_) Node::Destroy(c.node);
    cells_.clear();
    dirty_ = refillAll_ = true;
}

void ListView::SetItemCount(int count) {
    itemCount_ = std::max(0, count);
    // A shorter list can leave the old offset past the new end, so it is pulled back before the
    // layout.
    scroll_ = std::clamp(scroll_, 0.f, maxScroll());
    dirty_ = refillAll_ = true;
    Relayout(true);
}

void ListView::Refresh() {
    dirty_ = refillAll_ = true;
    Relayout(true);
}

float ListView::contentHeight() const {
    if (itemCount_ == 0) return def_.paddingTop + def_.paddingBottom;
    // There is one gap fewer than there are rows: 3 rows of 100 with spacing 10 and no padding
    // give 300 + 20 = 320. The empty list is handled above because this formula would subtract a
    // gap.
    return def_.paddingTop + def_.paddingBottom + itemCount_ * def_.cellHeight + (itemCount_ - 1) * def_.spacing;
}

float ListView::maxScroll() const {
    const float viewport = node() ? node()->size().y : 0;
    return std::max(0.f, contentHeight() - viewport);
}

void ListView::SetScrollPosition(float position) {
    const float clamped = std::clamp(position, 0.f, maxScroll());
    if (clamped == scroll_) return;
    scroll_ = clamped;
    dirty_ = true;
    Relayout(false);
}

void ListView::ScrollTo(int index) { SetScrollPosition(def_.paddingTop + index * Step()); }

Node* ListView::CellFor(int index) const {
    for (const Cell& c : cells_) {
        if (c.index == index) return c.node;
    }
    return nullptr;
}

// The copy gets the definition and its own copy of the template. Callbacks, item count and scroll
// offset start at their defaults and must be set on the copy.
std::unique_ptr<Component> ListView::Clone() const {
    auto copy = std::make_unique<ListView>(def_);
    CopyBaseTo(*copy);
    if (template_) copy->template_ = template_->Copy();
    return copy;
}

void ListView::Relayout(bool refill) {
    if (!node() || !template_) return;
    EnsureContent();
    const float viewport = node()->size().y;
    const float step = Step();
    if (step <= 0) return;
    // The extra row covers a viewport that cuts a row at both ends: height 250 and step 100 give 3
    // + 1 = 4 cells. The pool grows here but does not shrink.
    const int wanted = std::min(itemCount_, static_cast<int>(std::ceil(viewport / step)) + 1);
    while (static_cast<int>(cells_.size()) < wanted) {
        Node* cell = template_->Clone(content_);
        cell->SetActive(false);
        cells_.push_back({cell, -1});
        if (onCellCreated) onCellCreated(cell);
    }
    // At offset 250 with no padding and step 100 the first item is 2. Inside the top padding the
    // quotient is negative, so it is held at 0.
    const int first = std::max(0, static_cast<int>(std::floor((scroll_ - def_.paddingTop) / step)));
    // Keep a cell on the item it already shows, so only rows coming into view refill.
    std::vector<int> items;
    for (int k = 0; k < static_cast<int>(cells_.size()); ++k) {
        const int item = first + k;
        items.push_back(item < itemCount_ ? item : -1);
    }
    // -2 marks a cell that is still free, which keeps it apart from the -1 used for "no item".
    std::vector<int> assign(cells_.size(), -2);  // item per cell
    for (size_t c = 0; c < cells_.size(); ++c) {
        const int shown = cells_[c].index;
        if (shown >= 0 && std::find(items.begin(), items.end(), shown) != items.end()) assign[c] = shown;
    }
    // Items without a cell take the free ones. If four cells show 0 to 3 and the window moves to 1
    // to 4, cells 1 to 3 stay and the cell that showed 0 takes item 4.
    for (int item : items) {
        if (item < 0) continue;
        if (std::find(assign.begin(), assign.end(), item) != assign.end()) continue;
        for (size_t c = 0; c < cells_.size(); ++c) {
            if (assign[c] == -2) {
                assign[c] = item;
                break;
            }
        }
    }
    for (size_t c = 0; c < cells_.size(); ++c) {
        Cell& cell = cells_[c];
        const int item = assign[c] == -2 ? -1 : assign[c];
        if (item < 0) {
            cell.node->SetActive(false);
            cell.index = -1;
            continue;
        }
        Node* n = cell.node;
        n->SetAnchors({0, 1}, {1, 1});
        n->SetPivot({0.5f, 1});
        n->SetSizeDelta({0, def_.cellHeight});
        // Positive y points up, so items lie at negative offsets and scrolling adds to them: item
        // 2 with step 100, no padding and offset 50 sits at -150.
        n->SetAnchoredPosition({0, -(def_.paddingTop + item * step) + scroll_});
        const bool changed = cell.index != item;
        cell.index = item;
        n->SetName(std::to_string(item));
        n->SetActive(true);
        if ((changed || (refill && refillAll_)) && onUpdateItem) onUpdateItem(n, item);
    }
    if (refill) refillAll_ = false;
    dirty_ = false;
}

void ListView::Update() {
    if (!dragging_ && velocity_ != 0) {
        const float dt = Time::unscaledDeltaTime();
        const float before = scroll_;
        SetScrollPosition(scroll_ + velocity_ * dt);
        // The factor is per second, so the elapsed time is its exponent and the frame rate does
        // not change the slowdown: with 0.135, half a second takes 1000 to about 367.
        velocity_ *= std::pow(def_.deceleration, dt);
        // Coasting ends below 1 unit per second, or when the clamp at either end stops the offset
        // from moving.
        if (std::abs(velocity_) < 1 || scroll_ == before) velocity_ = 0;
    }
    if (dirty_) Relayout(refillAll_);
    if (velocity_ != 0 || dirty_) FrameLoop::RequestFrame();  // still coasting
}

void ListView::OnBeginDrag(const PointerEvent&) {
    dragging_ = true;
    velocity_ = 0;
}

void ListView::OnDrag(const PointerEvent& event) {
    // Dragging up (positive y) moves the rows up: further down the list.
    SetScrollPosition(scroll_ + event.delta.y);
    // The lower bound on the frame time avoids a division by zero and limits the speed a very
    // short frame can produce.
    const float dt = std::max(Time::unscaledDeltaTime(), 1.f / 240);
    velocity_ = event.delta.y / dt;
}

void ListView::OnEndDrag(const PointerEvent&) { dragging_ = false; }

void ListView::OnScroll(float amount) {
    velocity_ = 0;
    SetScrollPosition(scroll_ - amount * def_.wheelStep);
}

} // namespace Platform
