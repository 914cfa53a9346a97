// GridLayout: places the node's active children in a grid of equal cells, in
// sibling order, every frame while enabled. Switching it off leaves the
// children where they were last placed.
#pragma once

#include "platform/component.h"
#include "platform/geometry.h"

namespace Platform {

struct GridLayoutDef {
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    Corner startCorner = Corner::UpperLeft;
    Axis startAxis = Axis::Horizontal;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 1;
    // Where the block of cells sits inside the padded rectangle: 0 left/top,
    // 0.5 centre, 1 right/bottom.
    Vector2 childAlignment{0, 0};
};

class GridLayout : public Component {
public:
    GridLayout() = default;
    explicit GridLayout(const GridLayoutDef& def) : def_(def) {}

    const GridLayoutDef& def() const { return def_; }
    void SetDef(const GridLayoutDef& def) { def_ = def; }

    // Places the children now (the Animation frame phase calls it every frame).
    void Apply();
    // Columns and rows for count children.
    void GridSize(int count, int& columns, int& rows) const;

    std::unique_ptr<Component> Clone() const override;

private:
    GridLayoutDef def_;
};

} // namespace Platform
