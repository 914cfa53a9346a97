#include "platform/sdl/draw_list.h"

#include <algorithm>
#include <utility>

namespace Platform {

PixelBox PixelBox::Intersect(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

PixelBox PixelBox::Union(const PixelBox& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

namespace {

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t Pack(const PixelBox& b) {
    return static_cast<uint64_t>(static_cast<uint16_t>(b.x0)) | static_cast<uint64_t>(static_cast<uint16_t>(b.y0)) << 16 |
           static_cast<uint64_t>(static_cast<uint16_t>(b.x1)) << 32 | static_cast<uint64_t>(static_cast<uint16_t>(b.y1)) << 48;
}

// Painting the union instead of both costs at most this many pixels more.
constexpr int64_t kMergeSlack = 32 * 32;

} // namespace

uint64_t DrawOp::LookHash() const {
    uint64_t h = static_cast<uint64_t>(kind);
    h = Mix(h, Pack(bounds));
    h = Mix(h, Pack(clip));
    h = Mix(h, Pack(box));
    h = Mix(h, Pack(src));
    h = Mix(h, static_cast<uint64_t>(color) << 8 | alpha);
    return Mix(h, content);
}

int64_t DamageRegions::area() const {
    int64_t sum = 0;
    for (const PixelBox& r : regions_) sum += r.area();
    return sum;
}

void DamageRegions::Add(const PixelBox& added) {
    if (added.empty()) return;
    PixelBox box = added;
    // Merging can make a box that now reaches others: repeat until none fits.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < regions_.size(); ++i) {
            const PixelBox& r = regions_[i];
            if (r.Contains(box)) return;
            const PixelBox u = r.Union(box);
            const int64_t shared = r.Intersect(box).area();
            if (u.area() - (r.area() + box.area() - shared) <= kMergeSlack) {
                box = u;
                regions_.erase(regions_.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    regions_.push_back(box);
    if (regions_.size() <= kMaxRegions) return;
    // Too many: merge the pair whose union wastes least.
    size_t bestA = 0, bestB = 1;
    int64_t bestWaste = -1;
    for (size_t a = 0; a < regions_.size(); ++a) {
        for (size_t b = a + 1; b < regions_.size(); ++b) {
            const int64_t waste = regions_[a].Union(regions_[b]).area() - regions_[a].area() - regions_[b].area();
            if (bestWaste < 0 || waste < bestWaste) {
                bestWaste = waste;
                bestA = a;
                bestB = b;
            }
        }
    }
    const PixelBox u = regions_[bestA].Union(regions_[bestB]);
    regions_.erase(regions_.begin() + static_cast<std::ptrdiff_t>(bestB));
    regions_.erase(regions_.begin() + static_cast<std::ptrdiff_t>(bestA));
    Add(u);
}

namespace {

// Positions in `seq` (values distinct) of one longest increasing subsequence.
std::vector<size_t> LongestIncreasing(const std::vector<int>& seq) {
    std::vector<size_t> tails;            // index in seq of the smallest tail of each length
    std::vector<size_t> previous(seq.size());
    for (size_t i = 0; i < seq.size(); ++i) {
        auto at = std::lower_bound(tails.begin(), tails.end(), seq[i],
                                   [&](size_t t, int value) { return seq[t] < value; });
        previous[i] = at == tails.begin() ? SIZE_MAX : *(at - 1);
        if (at == tails.end()) tails.push_back(i);
        else *at = i;
    }
    std::vector<size_t> kept(tails.size());
    size_t k = tails.empty() ? SIZE_MAX : tails.back();
    for (size_t n = tails.size(); n > 0; --n) {
        kept[n - 1] = k;
        k = previous[k];
    }
    return kept;
}

} // namespace

// A pixel outside every damaged bound is covered, in both lists, by the same
// operations in the same order: those kept below, matched one to one and in
// increasing position in both lists. So it paints the same.
void AddDamageBetween(const std::vector<DrawOp>& before, const std::vector<DrawOp>& after, DamageRegions& damage) {
    size_t head = 0;
    const size_t shorter = std::min(before.size(), after.size());
    while (head < shorter && before[head].SameLook(after[head])) ++head;
    size_t tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail].SameLook(after[after.size() - 1 - tail])) ++tail;
    const size_t oldEnd = before.size() - tail, newEnd = after.size() - tail;
    if (head == oldEnd && head == newEnd) return;

    // The middle parts: each new operation takes the first unused old one of the same look.
    std::vector<std::pair<uint64_t, int>> byLook;
    byLook.reserve(oldEnd - head);
    for (size_t i = head; i < oldEnd; ++i) byLook.emplace_back(before[i].LookHash(), static_cast<int>(i));
    std::sort(byLook.begin(), byLook.end());
    std::vector<bool> used(byLook.size(), false);
    std::vector<int> matchedOld;   // old position of each matched new operation, in new order
    std::vector<size_t> matchedNew;
    for (size_t j = head; j < newEnd; ++j) {
        const uint64_t h = after[j].LookHash();
        auto it = std::lower_bound(byLook.begin(), byLook.end(), std::make_pair(h, -1));
        for (; it != byLook.end() && it->first == h; ++it) {
            const size_t slot = static_cast<size_t>(it - byLook.begin());
            if (!used[slot] && before[static_cast<size_t>(it->second)].SameLook(after[j])) {
                used[slot] = true;
                matchedOld.push_back(it->second);
                matchedNew.push_back(j);
                break;
            }
        }
    }
    std::vector<bool> keptOld(oldEnd - head, false), keptNew(newEnd - head, false);
    for (size_t k : LongestIncreasing(matchedOld)) {
        keptOld[static_cast<size_t>(matchedOld[k]) - head] = true;
        keptNew[matchedNew[k] - head] = true;
    }
    for (size_t i = head; i < oldEnd; ++i)
        if (!keptOld[i - head]) damage.Add(before[i].bounds);
    for (size_t j = head; j < newEnd; ++j)
        if (!keptNew[j - head]) damage.Add(after[j].bounds);
}

} // namespace Platform
