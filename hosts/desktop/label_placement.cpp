#include "label_placement.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace desktop {

namespace {

using Box = LabelPlacement::Box;

// At most this many rows are tried inside a box for a name that finds its place taken.
constexpr int kRows = 24;

// Edges that meet do not overlap, nor does a box poke out of another, by less than `slack`: the
// rounding of a larger window's pixels makes neither of them.
bool overlaps(const Box& a, const Box& b, float slack) {
    return a.x + slack < b.x + b.w && b.x + slack < a.x + a.w && a.y + slack < b.y + b.h &&
           b.y + slack < a.y + a.h;
}

bool contains(const Box& outer, const Box& inner, float slack) {
    return outer.x <= inner.x + slack && outer.y <= inner.y + slack &&
           inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

Box common(const Box& a, const Box& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return Box{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool empty(const Box& b) {
    return b.w <= 0 || b.h <= 0;
}

bool same(const Box& a, const Box& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool same(const LabelPlacement::Size& a, const LabelPlacement::Size& b) {
    return a.w == b.w && a.h == b.h;
}

bool same(const LabelPlacement::Name& a, const LabelPlacement::Name& b) {
    return same(a.box, b.box) && same(a.bounds, b.bounds) && a.order == b.order &&
           a.touchable == b.touchable && a.clipStyle == b.clipStyle && same(a.full, b.full) &&
           same(a.brief, b.brief);
}

template <class T, class Same>
bool sameList(const std::vector<T>& a, const std::vector<T>& b, Same sameItem) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameItem);
}

}  // namespace

void LabelPlacement::clear(float unit) {
    unit_ = unit > 0 ? unit : 1;
    names_.clear();
    covers_.clear();
    texts_.clear();
}

void LabelPlacement::addName(const Name& name) {
    names_.push_back(name);
}

void LabelPlacement::addCover(const Box& box, std::size_t order) {
    if (!empty(box)) covers_.push_back({box, order});
}

void LabelPlacement::addText(const Box& box) {
    if (!empty(box)) texts_.push_back(box);
}

float LabelPlacement::slack() const {
    return unit_ / 1000;
}

bool LabelPlacement::hidden(const Box& box, std::size_t order) const {
    return std::any_of(covers_.begin(), covers_.end(), [&](const Cover& c) {
        return c.order > order && contains(c.box, box, slack());
    });
}

const std::vector<LabelPlacement::Placed>& LabelPlacement::place() {
    const auto sameCover = [](const Cover& a, const Cover& b) {
        return a.order == b.order && same(a.box, b.box);
    };
    const auto sameBox = [](const Box& a, const Box& b) { return same(a, b); };
    const auto sameName = [](const Name& a, const Name& b) { return same(a, b); };
    if (havePlaced_ && placedFor_.unit == unit_ && sameList(placedFor_.names, names_, sameName) &&
        sameList(placedFor_.covers, covers_, sameCover) &&
        sameList(placedFor_.texts, texts_, sameBox))
        return placed_;
    placed_ = search();
    placedFor_.unit = unit_;
    placedFor_.names = names_;
    placedFor_.covers = covers_;
    placedFor_.texts = texts_;
    havePlaced_ = true;
    return placed_;
}

std::vector<LabelPlacement::Placed> LabelPlacement::search() const {
    std::vector<std::size_t> order(names_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // What the player touches first; then the smaller box, the more particular; then the upper.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Name &x = names_[a], &y = names_[b];
        if (x.touchable != y.touchable) return x.touchable > y.touchable;
        float ax = x.box.w * x.box.h, ay = y.box.w * y.box.h;
        if (ax != ay) return ax < ay;
        return x.order > y.order;
    });
    std::vector<Box> taken = texts_;
    std::vector<Placed> placed;
    for (std::size_t k : order) {
        const Name& name = names_[k];
        const bool hasBrief = name.brief.w > 0 && name.brief.h > 0;
        // The long text only where it fits across its box, when a shorter one is at hand.
        const bool tryFull = !hasBrief || name.full.w <= name.box.w;
        Box at;
        if (tryFull && find(k, name.full, taken, at)) {
            placed.push_back({k, false, at});
        } else if (hasBrief && find(k, name.brief, taken, at)) {
            placed.push_back({k, true, at});
        } else {
            continue;
        }
        taken.push_back(at);
    }
    return placed;
}

bool LabelPlacement::fits(const Box& at, const Obstacles& near) const {
    for (const Box& box : near.always)
        if (overlaps(at, box, slack())) return false;
    for (const Cover& other : near.unlessHidden) {
        if (!overlaps(at, other.box, slack())) continue;
        const bool hiddenThere = std::any_of(
            near.covers.begin(), near.covers.end(),
            [&](const Cover& c) { return c.order > other.order && contains(c.box, at, slack()); });
        if (!hiddenThere) return false;
    }
    return true;
}

LabelPlacement::Obstacles LabelPlacement::obstacles(std::size_t index, const Box& area,
                                                    const std::vector<Box>& taken) const {
    const Name& self = names_[index];
    Obstacles near;
    for (const Box& t : taken)
        if (overlaps(area, t, slack())) near.always.push_back(t);
    for (const Cover& cover : covers_) {
        if (!overlaps(area, cover.box, slack())) continue;
        near.covers.push_back(cover);
        if (cover.order > self.order) near.always.push_back(cover.box);
    }
    // Over another thing's box in sight the name would read as that thing's: only the boxes
    // around the part of its own box in sight (a background behind a button) may lie under it,
    // and those hidden there beneath something drawn over them.
    const Box seen = common(self.box, self.bounds);
    for (std::size_t j = 0; j < names_.size(); ++j) {
        if (j == index) continue;
        const Name& other = names_[j];
        const Box otherSeen = common(other.box, other.bounds);
        if (overlaps(area, otherSeen, slack()) && !contains(otherSeen, seen, slack()))
            near.unlessHidden.push_back({otherSeen, other.order});
    }
    return near;
}

bool LabelPlacement::find(std::size_t index, Size size, const std::vector<Box>& taken,
                          Box& out) const {
    const Name& name = names_[index];
    const float w = size.w, h = size.h;
    if (w <= 0 || h <= 0) return false;
    const Box& bounds = name.bounds;
    const Box v = common(name.box, bounds);
    if (empty(v)) return false;
    // Hidden whole beneath something drawn later: its name would only mislead.
    if (hidden(v, name.order)) return false;

    // Its usual place: a clip's name at the top-left of its box, a picture's in the middle, and
    // just below a box too small for the name, which would hide it.
    const float gap = unit_, inset = 2 * unit_;
    const bool small = w > v.w && v.h < 2 * h;
    const float px = name.clipStyle && !small ? v.x + inset : v.x + (v.w - w) / 2;
    const float py = small ? v.y + v.h + gap : name.clipStyle ? v.y + inset : v.y + (v.h - h) / 2;
    std::vector<float> xs, ys;
    if (w <= v.w)
        xs = {std::min(px, v.x + v.w - w), v.x, v.x + (v.w - w) / 2, v.x + v.w - w};
    else
        xs = {v.x + (v.w - w) / 2};
    if (h <= v.h) {
        int rows = std::clamp(static_cast<int>((v.h - h) / (h / 2) + 1e-4f), 0, kRows);
        ys.push_back(std::min(py, v.y + v.h - h));
        for (int r = 0; r <= rows; ++r)
            ys.push_back(rows == 0 ? v.y : v.y + (v.h - h) * static_cast<float>(r) / rows);
    } else {
        ys = {v.y + (v.h - h) / 2};
    }
    struct Spot {
        float x, y;
        long steps = 0;     // from the usual place
        bool last = false;  // tried only when no other spot is free
    };
    std::vector<Spot> spots;
    for (float x : xs)
        for (float y : ys) spots.push_back({x, y, 0, false});
    // A small box's name may stand beside it; a larger one's only where nothing inside is free
    // (two boxes over each other, neither showing a part of its own wide enough).
    const bool beside = !(w > v.w || h > v.h);
    const float cx = v.x + v.w / 2 - w / 2, cy = v.y + v.h / 2 - h / 2;
    spots.push_back({cx, v.y - h - gap, 0, beside});
    spots.push_back({cx, v.y + v.h + gap, 0, beside});
    spots.push_back({v.x - w - gap, cy, 0, beside});
    spots.push_back({v.x + v.w + gap, cy, 0, beside});
    for (Spot& p : spots) {
        p.x = std::max(bounds.x, std::min(p.x, bounds.x + bounds.w - w));
        p.y = std::max(bounds.y, std::min(p.y, bounds.y + bounds.h - h));
    }
    // Nearest first, by distances in steps of a hundredth of a design point: spots as far from
    // the usual place as each other (left and right of it) keep their order at every window size,
    // whatever the rounding of a larger window's pixels.
    for (Spot& p : spots) p.steps = std::lround(std::hypot(p.x - px, p.y - py) / unit_ * 100);
    std::stable_sort(spots.begin(), spots.end(), [](const Spot& a, const Spot& b) {
        return a.last != b.last ? b.last : a.steps < b.steps;
    });
    // Only what lies where the spots are can be in the way.
    Box area = {spots.front().x, spots.front().y, 0, 0};
    for (const Spot& p : spots) {
        const float x1 = std::max(area.x + area.w, p.x + w),
                    y1 = std::max(area.y + area.h, p.y + h);
        area.x = std::min(area.x, p.x), area.y = std::min(area.y, p.y);
        area.w = x1 - area.x, area.h = y1 - area.y;
    }
    const Obstacles near = obstacles(index, area, taken);
    for (const Spot& p : spots) {
        Box at{p.x, p.y, w, h};
        if (fits(at, near)) {
            out = at;
            return true;
        }
    }
    return false;
}

}  // namespace desktop
