// Where the window writes the placeholders' names: plain geometry, no window or font needed.
#include "label_placement.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using desktop::LabelPlacement;
using Box = LabelPlacement::Box;

constexpr Box kScreen{0, 0, 1024, 768};
// A name of about ten letters on its backing, at the design size.
constexpr LabelPlacement::Size kName{70, 18};

bool overlaps(const Box& a, const Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const Box& inner, const Box& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

LabelPlacement::Name name(Box box, std::size_t order, int touchable = 0, bool clipStyle = false) {
    return {box, kScreen, order, touchable, clipStyle, kName, {}};
}

const LabelPlacement::Placed* placedFor(const std::vector<LabelPlacement::Placed>& placed,
                                        std::size_t index) {
    for (const auto& p : placed)
        if (p.name == index) return &p;
    return nullptr;
}

// A background's name, written in the middle of its picture, would stand inside the box of what
// is drawn over that middle and read as its name; so would a name written over something seen
// through a faint picture. A button's name inside the background behind it is the button's.
TEST(LabelPlacement, ANameNeverStandsInAnotherThingsBoxInSight) {
    const Box background{0, 0, 1024, 768};
    const Box sheep{432, 254, 160, 160};  // over the background's middle
    struct Row {
        const char* what;
        std::vector<LabelPlacement::Name> names;
        std::vector<std::pair<Box, std::size_t>> covers;
    };
    const Row rows[] = {
        {"a sheep's clip box drawn over the background",
         {name(background, 0), name(sheep, 1, 0, true)},
         {{background, 0}}},
        {"a sheep drawn first, seen through a faint background",
         {name(background, 1), name(sheep, 0)},
         {}},
        {"a button over the background",
         {name(background, 0), name(sheep, 1, 2)},
         {{background, 0}, {sheep, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LabelPlacement placement;
        placement.clear(1);
        for (const auto& n : row.names) placement.addName(n);
        for (const auto& [box, order] : row.covers) placement.addCover(box, order);
        const auto placed = placement.place();
        ASSERT_EQ(placed.size(), 2u);
        const auto* back = placedFor(placed, 0);
        const auto* front = placedFor(placed, 1);
        ASSERT_TRUE(back && front);
        EXPECT_TRUE(inside(back->at, background));
        EXPECT_FALSE(overlaps(back->at, sheep)) << back->at.x << "," << back->at.y;
        EXPECT_TRUE(inside(front->at, sheep));
    }

    // Drawn opaque over the sheep, the background hides it: its name may stand in its middle.
    LabelPlacement placement;
    placement.clear(1);
    placement.addName(name(sheep, 0));
    placement.addName(name(background, 1));
    placement.addCover(sheep, 0);
    placement.addCover(background, 1);
    const auto placed = placement.place();
    ASSERT_EQ(placed.size(), 1u) << "the sheep is hidden whole";
    EXPECT_EQ(placed[0].name, 1u);
    EXPECT_NEAR(placed[0].at.x + placed[0].at.w / 2, 512, 1);
    EXPECT_NEAR(placed[0].at.y + placed[0].at.h / 2, 384, 1);
}

// A small box's name stands on and beside it, clear of the neighbours' boxes above and below.
TEST(LabelPlacement, ASmallBoxsNameStandsBesideItClearOfItsNeighbours) {
    LabelPlacement placement;
    placement.clear(1);
    const Box ornament{500, 300, 20, 20}, above{470, 220, 80, 80}, below{480, 320, 60, 60};
    placement.addName(name(ornament, 1));
    placement.addName(name(above, 2));
    placement.addName(name(below, 3));
    const auto placed = placement.place();
    ASSERT_EQ(placed.size(), 3u);
    const auto* p = placedFor(placed, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(overlaps(p->at, above));
    EXPECT_FALSE(overlaps(p->at, below));
    EXPECT_NEAR(p->at.x + p->at.w / 2, 510, kName.w);
    EXPECT_NEAR(p->at.y + p->at.h / 2, 310, kName.h);
}

// Two pigs' boxes over each other, neither showing a part of its own wide enough for its name:
// each name stands beside its own box, in neither box.
TEST(LabelPlacement, BoxesOverEachOtherAreNamedBesideThem) {
    LabelPlacement placement;
    placement.clear(1);
    const Box first{676, 395, 94, 84}, second{732, 395, 94, 84};
    placement.addName(name(first, 1, 0, true));
    placement.addName(name(second, 2, 0, true));
    const auto placed = placement.place();
    ASSERT_EQ(placed.size(), 2u);
    for (const auto& p : placed) {
        SCOPED_TRACE(p.name);
        EXPECT_FALSE(overlaps(p.at, first));
        EXPECT_FALSE(overlaps(p.at, second));
    }
    EXPECT_FALSE(overlaps(placed[0].at, placed[1].at));
}

// Scenes of overlapping boxes, covers and texts of the game, placed as at the launch size and in
// windows up to two and a half times as large: the same names stand, in the same places scaled.
TEST(LabelPlacement, EveryNamePlacedAtOneSizeIsPlacedAtALargerOneInTheSamePlace) {
    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    for (int scene = 0; scene < 40; ++scene) {
        SCOPED_TRACE("scene " + std::to_string(scene));
        struct Thing {
            Box box;
            bool cover;
            int touchable;
            bool clipStyle;
            LabelPlacement::Size full, brief;
        };
        std::vector<Thing> things;
        std::vector<Box> texts;
        const int count = 4 + static_cast<int>(uniform(0, 14));
        for (int k = 0; k < count; ++k) {
            const float w = uniform(8, 500), h = uniform(8, 400);
            const bool withBrief = uniform(0, 1) < 0.4f;
            things.push_back(
                {{uniform(-100, 1024), uniform(-100, 768), w, h},
                 uniform(0, 1) < 0.5f,
                 static_cast<int>(uniform(0, 2.99f)),
                 uniform(0, 1) < 0.3f,
                 {uniform(30, 140), uniform(1, 2) < 1.3f ? 18.0f : 36.0f},
                 withBrief ? LabelPlacement::Size{uniform(25, 45), 18} : LabelPlacement::Size{}});
        }
        for (int k = 0; k < 2; ++k)
            texts.push_back({uniform(0, 900), uniform(0, 700), uniform(20, 120), uniform(14, 40)});

        auto placeAt = [&](float s) {
            auto scaled = [s](Box b) { return Box{b.x * s, b.y * s, b.w * s, b.h * s}; };
            LabelPlacement placement;
            placement.clear(s);
            for (std::size_t k = 0; k < things.size(); ++k) {
                const Thing& t = things[k];
                placement.addName({scaled(t.box),
                                   scaled(kScreen),
                                   k,
                                   t.touchable,
                                   t.clipStyle,
                                   {t.full.w * s, t.full.h * s},
                                   {t.brief.w * s, t.brief.h * s}});
                if (t.cover) placement.addCover(scaled(t.box), k);
            }
            for (const Box& b : texts) placement.addText(scaled(b));
            return placement.place();
        };
        const auto launch = placeAt(1);
        for (float s : {1.25f, 1.40625f, 2.0f, 2.5f}) {
            SCOPED_TRACE(s);
            const auto larger = placeAt(s);
            ASSERT_EQ(larger.size(), launch.size());
            for (std::size_t k = 0; k < launch.size(); ++k) {
                EXPECT_EQ(larger[k].name, launch[k].name);
                EXPECT_EQ(larger[k].brief, launch[k].brief);
                EXPECT_NEAR(larger[k].at.x, launch[k].at.x * s, 0.01f * s);
                EXPECT_NEAR(larger[k].at.y, launch[k].at.y * s, 0.01f * s);
            }
        }
    }
}

}  // namespace

namespace {

// One frame's inputs to the placement.
struct Frame {
    float unit = 1;
    std::vector<LabelPlacement::Name> names;
    std::vector<std::pair<Box, std::size_t>> covers;
    std::vector<Box> texts;
};

void tell(LabelPlacement& placement, const Frame& f) {
    placement.clear(f.unit);
    for (const auto& n : f.names) placement.addName(n);
    for (const auto& [box, order] : f.covers) placement.addCover(box, order);
    for (const Box& t : f.texts) placement.addText(t);
}

bool samePlaces(const std::vector<LabelPlacement::Placed>& a,
                const std::vector<LabelPlacement::Placed>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].brief != b[i].brief || a[i].at.x != b[i].at.x ||
            a[i].at.y != b[i].at.y || a[i].at.w != b[i].at.w || a[i].at.h != b[i].at.h)
            return false;
    return true;
}

}  // namespace

// The window keeps one placement for all its frames, and a frame like the one before is answered
// from memory: whatever changes between frames (the scale, a box, a cover, a text of the game)
// gives the answer a fresh placement would.
TEST(LabelPlacement, EachFrameIsAnsweredAsAFreshPlacementWouldAnswerIt) {
    const Box pig{400, 300, 120, 90}, hen{600, 300, 120, 90};
    Frame still;
    still.names = {name(pig, 0, 1), name(hen, 1)};
    Frame moved = still;
    moved.names[1].box.x = 540;  // the hen walks over the pig's right half
    Frame covered = still;
    covered.covers = {{Box{380, 280, 160, 130}, 5}};  // a popup over the pig
    Frame texted = still;
    texted.texts = {Box{400, 330, 120, 30}};  // the game's own text across the pig's middle
    Frame narrow = still;
    narrow.names[0].box.w = 60;  // too narrow for the pig's name: it stands below
    Frame briefer = narrow;
    briefer.names[0].brief = {30, 18};  // a shorter form fits inside
    Frame small;
    small.names = {name(Box{500, 300, 20, 20}, 0)};  // named beside, a gap away
    Frame wider = small;
    wider.unit = 2;  // the same boxes, a wider gap

    LabelPlacement kept;
    const Frame* frames[] = {&still, &still,  &moved,   &still, &covered, &covered, &texted,
                             &still, &narrow, &briefer, &small, &wider,   &wider,   &small};
    int i = 0;
    for (const Frame* f : frames) {
        SCOPED_TRACE("frame " + std::to_string(i++));
        LabelPlacement fresh;
        tell(fresh, *f);
        tell(kept, *f);
        EXPECT_TRUE(samePlaces(kept.place(), fresh.place()));
    }
}
