// The damage between two frames' operation lists: what changed, moved,
// appeared, went or changed places is damaged (old and new bounds), what is
// drawn alike in the same order is not; and the damage stays a few rectangles.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/sdl/draw_list.h"

namespace {

using Platform::AddDamageBetween;
using Platform::DamageRegions;
using Platform::DrawOp;
using Platform::PixelBox;

DrawOp Fill(PixelBox box, uint32_t color = 0x336699) {
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.box = op.bounds = box;
    op.clip = {0, 0, 1000, 1000};
    op.color = color;
    op.alpha = 255;
    return op;
}

const PixelBox kBack{0, 0, 1000, 1000};
const PixelBox kA{10, 10, 50, 50}, kB{30, 30, 80, 80}, kC{500, 500, 540, 520}, kMoved{600, 600, 640, 620};

struct DiffCase {
    std::string name;
    std::vector<DrawOp> before, after;
    std::vector<PixelBox> damaged;  // every one inside the damage
    std::vector<PixelBox> spared;   // none of them touched by it
};

void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }

bool Covered(const DamageRegions& damage, const PixelBox& box) {
    // Every pixel of box lies in some region: check by area of the pieces.
    int64_t inside = 0;
    for (const PixelBox& r : damage.regions()) inside += r.Intersect(box).area();
    return inside >= box.area();
}

bool Touched(const DamageRegions& damage, const PixelBox& box) {
    for (const PixelBox& r : damage.regions())
        if (r.Overlaps(box)) return true;
    return false;
}

class DrawListDiff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DrawListDiff, DamagesWhatDiffersAndSparesTheRest) {
    const DiffCase& c = GetParam();
    DamageRegions damage;
    AddDamageBetween(c.before, c.after, damage);
    for (const PixelBox& box : c.damaged) EXPECT_TRUE(Covered(damage, box)) << box.x0 << "," << box.y0;
    for (const PixelBox& box : c.spared) EXPECT_FALSE(Touched(damage, box)) << box.x0 << "," << box.y0;
    if (c.damaged.empty()) {
        EXPECT_TRUE(damage.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawListDiff,
    ::testing::Values(
        DiffCase{"same_frame", {Fill(kBack), Fill(kA), Fill(kC)}, {Fill(kBack), Fill(kA), Fill(kC)}, {}, {kBack}},
        DiffCase{"one_colour_changed", {Fill(kBack), Fill(kA), Fill(kC)}, {Fill(kBack), Fill(kA, 0xFF0000), Fill(kC)}, {kA}, {kC}},
        DiffCase{"moved_damages_both_places", {Fill(kBack), Fill(kA), Fill(kC)}, {Fill(kBack), Fill(kA), Fill(kMoved)}, {kC, kMoved}, {kA}},
        DiffCase{"appeared_in_the_middle", {Fill(kBack), Fill(kA), Fill(kC)}, {Fill(kBack), Fill(kA), Fill(kMoved), Fill(kC)}, {kMoved}, {kA, kC}},
        DiffCase{"went", {Fill(kBack), Fill(kA), Fill(kB), Fill(kC)}, {Fill(kBack), Fill(kA), Fill(kC)}, {kB}, {kC}},
        // Overlapping A and B drawn in the other order: where they overlap the other one is on top.
        DiffCase{"changed_places", {Fill(kBack), Fill(kA), Fill(kB, 0xFF0000), Fill(kC)}, {Fill(kBack), Fill(kB, 0xFF0000), Fill(kA), Fill(kC)}, {kA.Intersect(kB)}, {kC}},
        DiffCase{"two_changes_far_apart", {Fill(kBack), Fill(kA), Fill(kB), Fill(kC)}, {Fill(kBack), Fill(kA, 1), Fill(kB), Fill(kC, 2)}, {kA, kC}, {PixelBox{200, 200, 300, 300}}},
        DiffCase{"twin_operations_one_kept", {Fill(kBack), Fill(kA), Fill(kA)}, {Fill(kBack), Fill(kA)}, {kA}, {kC}},
        DiffCase{"everything_new", {Fill(kA)}, {Fill(kC)}, {kA, kC}, {kMoved}},
        DiffCase{"from_nothing", {}, {Fill(kA)}, {kA}, {kC}}),
    [](const auto& info) { return info.param.name; });

TEST(DamageRegions, NearBoxesMergeFarOnesStayApartAndTheirNumberIsBounded) {
    DamageRegions damage;
    damage.Add({0, 0, 10, 10});
    damage.Add({10, 0, 20, 10});  // touching: one rectangle, nothing more painted
    ASSERT_EQ(damage.regions().size(), 1u);
    EXPECT_EQ(damage.regions()[0], (PixelBox{0, 0, 20, 10}));
    damage.Add({500, 500, 510, 510});  // far: painting the union would cost far more
    EXPECT_EQ(damage.regions().size(), 2u);
    damage.Add({2, 2, 5, 5});  // inside: nothing new
    EXPECT_EQ(damage.regions().size(), 2u);
    EXPECT_EQ(damage.area(), 200 + 100);

    DamageRegions many;
    int64_t added = 0;
    for (int i = 0; i < 100; ++i) {
        const PixelBox box{i * 97 % 900, i * 53 % 900, i * 97 % 900 + 5, i * 53 % 900 + 5};
        many.Add(box);
        added += box.area();
        EXPECT_TRUE(Covered(many, box)) << i;
    }
    EXPECT_LE(many.regions().size(), DamageRegions::kMaxRegions);
    EXPECT_GE(many.area(), added / 2);  // (boxes may overlap, so no exact figure)
}

} // namespace
