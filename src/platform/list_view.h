// ListView: a recycling vertical list. Only the rows in view (plus one) exist,
// as copies of one cell template; scrolling moves them and hands each row that
// comes into view to onUpdateItem with its item index. Rows span the list's
// width and are cellHeight tall. A row node is named
// after the item it shows ("0", "1", ...), so a path can reach item 3's button.
//
// The list view's node is the viewport (it clips its rows); the rows live in
// its child "Content". Scrolling: drag, mouse wheel, ScrollTo.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/input.h"

namespace Platform {

struct ListViewDef {
    float cellHeight = 100;
    float spacing = 0;
    float paddingTop = 0;
    float paddingBottom = 0;
    float wheelStep = 80;    // world units per wheel notch
    float deceleration = 0.135f;  // velocity kept after one second of coasting
};

class ListView : public Component, public DragHandler {
public:
    ListView() = default;
    explicit ListView(const ListViewDef& def) : def_(def) {}
    ~ListView() override;

    const ListViewDef& def() const { return def_; }
    void SetDef(const ListViewDef& def);

    // The row every cell is a copy of; the list keeps it out of the tree.
    void SetTemplate(std::unique_ptr<Node> cellTemplate);
    const Node* cellTemplate() const { return template_.get(); }

    // Called when a row comes into view or on Refresh: fill cell for item index.
    std::function<void(Node* cell, int index)> onUpdateItem;
    // Called once per new cell (to attach the row's own components).
    std::function<void(Node* cell)> onCellCreated;

    void SetItemCount(int count);
    int itemCount() const { return itemCount_; }
    // Fills every visible row again.
    void Refresh();

    float scrollPosition() const { return scroll_; }  // 0 at the top
    void SetScrollPosition(float position);
    float maxScroll() const;
    float contentHeight() const;
    // Scrolls so that item index is the first row in view (as far as possible).
    void ScrollTo(int index);
    // The cell showing item index, if in view.
    Node* CellFor(int index) const;
    Node* content() const { return content_; }

    std::unique_ptr<Component> Clone() const override;

    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnEndDrag(const PointerEvent& event) override;
    void OnScroll(float amount) override;

protected:
    void Awake() override;
    void Update() override;

private:
    struct Cell {
        Node* node;
        int index;  // item shown, -1 none
    };
    void EnsureContent();
    void Relayout(bool refill);
    float Step() const { return def_.cellHeight + def_.spacing; }

    ListViewDef def_;
    std::unique_ptr<Node> template_;
    Node* content_ = nullptr;
    std::vector<Cell> cells_;
    int itemCount_ = 0;
    float scroll_ = 0;
    float velocity_ = 0;
    bool dragging_ = false;
    bool dirty_ = true;
    bool refillAll_ = false;
};

} // namespace Platform
