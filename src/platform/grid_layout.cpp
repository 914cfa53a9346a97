/*
 * Computes a grid from the definition and the number of active children, then writes anchors, size
 * and position into each of them. GridSize turns the constraint into columns and rows; Apply
 * reduces these to the ones in use, aligns that block inside the padding and places the cells.
 * Positions are measured down from the top left until the last step, which turns them into y-up
 * coordinates.
 */
#include "platform/grid_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/node.h"

namespace Platform {

std::unique_ptr<Component> GridLayout::Clone() const {
    auto copy = std::make_unique<GridLayout>(def_);
    CopyBaseTo(*copy);
    return copy;
}

void GridLayout::GridSize(int count, int& columns, int& rows) const {
    using Constraint = GridLayoutDef::Constraint;
    // A configured count of zero or less would divide by zero below.
    const int fixed = std::max(1, def_.constraintCount);
    if (def_.constraint == Constraint::FixedColumnCount) {
        columns = fixed;
        // Division rounded up: 7 children in 3 columns need (7 + 2) / 3 = 3 rows.
        rows = (count + columns - 1) / columns;
    } else if (def_.constraint == Constraint::FixedRowCount) {
        rows = fixed;
        columns = (count + rows - 1) / rows;
    } else {
        // Only this branch needs the node's size, so the component must be on a node here; Apply
        // returns early when it is not.
        const Rect r = node()->rect();
        const float width = r.width - def_.paddingLeft - def_.paddingRight;
        const float step = def_.cellSize.x + def_.spacing.x;
        // n cells have only n - 1 gaps, so one spacing is added before dividing: width 320, cell
        // 100 and spacing 10 give 330 / 110 = 3. The small extra keeps float error from losing a
        // column that fits exactly.
        columns = step > 0 ? std::max(1, static_cast<int>(std::floor((width + def_.spacing.x + 0.001f) / step))) : 1;
        rows = (count + columns - 1) / columns;
    }
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
}

void GridLayout::Apply() {
    Node* self = node();
    if (!self) return;
    std::vector<Node*> cells;
    for (const auto& child : self->children()) {
        // Skipped children take no cell, so the later ones move up.
        if (child->activeSelf() && !child->destroyPending()) cells.push_back(child.get());
    }
    if (cells.empty()) return;
    const int count = static_cast<int>(cells.size());
    int columns = 1, rows = 1;
    GridSize(count, columns, rows);
    // With cells filled along the vertical axis first, the fixed count still
    // names columns or rows as configured; only the fill order changes.
    const bool horizontal = def_.startAxis == GridLayoutDef::Axis::Horizontal;
    // Alignment works on the cells in use: 2 children in 5 fixed columns are centred as a block of
    // 2.
    const int usedColumns = horizontal ? std::min(columns, count) : (count + rows - 1) / rows;
    const int usedRows = horizontal ? (count + columns - 1) / columns : std::min(rows, count);

    const Rect r = self->rect();
    const Vector2 cell = def_.cellSize;
    const float blockW = usedColumns * cell.x + (usedColumns - 1) * def_.spacing.x;
    const float blockH = usedRows * cell.y + (usedRows - 1) * def_.spacing.y;
    const float innerW = r.width - def_.paddingLeft - def_.paddingRight;
    const float innerH = r.height - def_.paddingTop - def_.paddingBottom;
    // Alignment takes its share of the room left over: inner width 320, block 210 and 0.5 give 55.
    // A block that is too large makes this negative and sticks out.
    const float startX = def_.paddingLeft + (innerW - blockW) * def_.childAlignment.x;
    const float startY = def_.paddingTop + (innerH - blockH) * def_.childAlignment.y;
    const bool fromRight = def_.startCorner == GridLayoutDef::Corner::UpperRight ||
                           def_.startCorner == GridLayoutDef::Corner::LowerRight;
    const bool fromBottom = def_.startCorner == GridLayoutDef::Corner::LowerLeft ||
                            def_.startCorner == GridLayoutDef::Corner::LowerRight;

    for (int i = 0; i < count; ++i) {
        int col = horizontal ? i % columns : i / rows;
        int row = horizontal ? i / columns : i % rows;
        // Mirrored within the used block: column 0 of 3 becomes 2.
        if (fromRight) col = usedColumns - 1 - col;
        if (fromBottom) row = usedRows - 1 - row;
        const float left = startX + col * (cell.x + def_.spacing.x);
        const float top = startY + row * (cell.y + def_.spacing.y);
        Node* c = cells[static_cast<size_t>(i)];
        // Children hang from the parent's top-left corner.
        c->SetAnchors({0, 1}, {0, 1});
        c->SetSizeDelta(cell);
        const Vector2 pivot = c->pivot();
        // The pivot, not the corner, is positioned, and y is negative below the parent's top. Left
        // 110, top 0, a 100x100 cell and a centred pivot give (160, -50).
        c->SetAnchoredPosition({left + pivot.x * cell.x, -(top + (1 - pivot.y) * cell.y)});
    }
}

} // namespace Platform
