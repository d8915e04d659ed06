// The Christmas tree and the ornament waiting beside it: a won ornament shown on the next visit,
// the tap that hangs and stores it, the random placement with its narrow top, the rebuild on later
// launches, and stored ornament numbers that name no picture.
#include "front/xmas_tree.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "core/Management.h"
#include "engine/platform.h"
#include "engine/sprite.h"
#include "front/map_xmas.h"
#include "front/xmas_obj.h"
#include "front/xmas_support.h"
#include "support/harness.h"

namespace {

using tuppel_test::enterXmasMap;
using tuppel_test::GameHarness;
using tuppel_test::launchInDecember;

Management* management() {
    return Management::sharedManagement();
}

// The ornament sprites on the tree, in child order.
std::vector<engine::Sprite*> ornamentsOn(const xmas_tree* tree) {
    std::vector<engine::Sprite*> ornaments;
    for (engine::Node* child : tree->getChildren())
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) ornaments.push_back(sprite);
    return ornaments;
}

// What a new ornament draws when the random device's sequence starts from `sequenceSeed`: x, y,
// scale step and tilt, in that order, from one generator.
struct Draws {
    int x, y, step, tilt;
};
Draws drawsFrom(unsigned sequenceSeed) {
    engine::platform::setDeviceSeed(sequenceSeed);
    std::mt19937 twister(engine::platform::deviceSeed());
    engine::platform::setDeviceSeed(sequenceSeed);
    Draws d{};
    d.x = std::uniform_int_distribution<int>(20, 240)(twister);
    d.y = std::uniform_int_distribution<int>(60, 380)(twister);
    d.step = std::uniform_int_distribution<int>(3, 5)(twister);
    d.tilt = std::uniform_int_distribution<int>(-20, 20)(twister);
    return d;
}

// The first sequence seed whose draws satisfy `wanted`.
template <class Pred>
unsigned seedWhere(Pred wanted) {
    for (unsigned seed = 1; seed < 100000; ++seed)
        if (wanted(drawsFrom(seed))) return seed;
    ADD_FAILURE() << "no seed found";
    return 1;
}

Json::Value storedFile(const GameHarness& h) {
    Json::Value root;
    EXPECT_TRUE(Json::Reader().parse(h.readFile("obj_json"), root));
    return root;
}

TEST(XmasTree, WonOrnamentWaitsIsHungByATapAndIsRebuiltOnLaterLaunches) {
    GameHarness h;
    launchInDecember(h);
    // A Christmas carrot win with mission 6, as its result popup leaves it.
    management()->pendingOrnament = 6 - 4;

    map_xmas* map = enterXmasMap(h);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->tree, nullptr);
    EXPECT_TRUE(ornamentsOn(map->tree).empty());
    xmas_obj* waiting = h.find<xmas_obj>();
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->getPicturePath(), "img/xmas/barn_map_obj02.png");
    EXPECT_FLOAT_EQ(waiting->getScale(), 1.2f);
    EXPECT_EQ(waiting->getPosition(), engine::Vec2(512 - 315, 384 - 70));
    EXPECT_EQ(waiting->getLocalZOrder(), 5);
    EXPECT_EQ(waiting->ornamentNo, 2);

    // Leaving without a tap keeps it waiting for the next visit.
    enterXmasMap(h);
    waiting = h.find<xmas_obj>();
    ASSERT_NE(waiting, nullptr);
    map = map_xmas::sharedmap_xmas();

    const unsigned seed = 7;
    const Draws d = drawsFrom(seed);
    h.clearRecords();
    h.tapNode(waiting);
    EXPECT_TRUE(h.logged("xmas_obj::onTouchBegan"));
    EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{"snd/sfx/mole.mp3"});
    EXPECT_EQ(management()->pendingOrnament, 0);
    EXPECT_EQ(h.find<xmas_obj>(), nullptr);

    std::vector<engine::Sprite*> hung = ornamentsOn(map->tree);
    ASSERT_EQ(hung.size(), 1u);
    engine::Sprite* ornament = hung[0];
    EXPECT_EQ(ornament->getPicturePath(), "img/xmas/barn_carrot_obj02.png");
    EXPECT_EQ(ornament->getLocalZOrder(), 0);
    const int x = d.y > 300 ? std::min(std::max(d.x, 100), 200) : d.x;
    EXPECT_EQ(ornament->getPosition(), engine::Vec2(x, d.y));
    EXPECT_FLOAT_EQ(ornament->getScale(), static_cast<float>(d.step * 0.1));
    EXPECT_FLOAT_EQ(ornament->getRotation(), d.tilt);

    Json::Value file = storedFile(h);
    ASSERT_EQ(file["_idx"].size(), 1u) << file;
    EXPECT_EQ(file["_idx"][0].asInt(), 2);
    EXPECT_EQ(file["_ptx"][0].asInt(), x);
    EXPECT_EQ(file["_pty"][0].asInt(), d.y);
    EXPECT_EQ(file["_rotate"][0].asInt(), d.tilt);
    EXPECT_FLOAT_EQ(static_cast<float>(file["_scale"][0].asDouble()),
                    static_cast<float>(d.step * 0.1));

    // The sprite went with the first tap: a second tap hangs nothing more.
    h.frames(2);
    h.tap(512 - 315, 384 - 70);
    EXPECT_EQ(ornamentsOn(map->tree).size(), 1u);
    EXPECT_EQ(management()->objDataList.size(), 1u);

    // A later visit in this run: no ornament waits, the tree shows the stored one, drawn above any
    // hung during the visit.
    map = enterXmasMap(h);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(h.find<xmas_obj>(), nullptr);
    hung = ornamentsOn(map->tree);
    ASSERT_EQ(hung.size(), 1u);
    EXPECT_EQ(hung[0]->getLocalZOrder(), 1);

    // A new process reads it back from the file, in the same place, size and tilt.
    h.relaunch();
    map = enterXmasMap(h);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(h.find<xmas_obj>(), nullptr);
    hung = ornamentsOn(map->tree);
    ASSERT_EQ(hung.size(), 1u);
    EXPECT_EQ(hung[0]->getPicturePath(), "img/xmas/barn_carrot_obj02.png");
    EXPECT_EQ(hung[0]->getPosition(), engine::Vec2(x, d.y));
    EXPECT_FLOAT_EQ(hung[0]->getScale(), static_cast<float>(d.step * 0.1));
    EXPECT_FLOAT_EQ(hung[0]->getRotation(), d.tilt);
    EXPECT_EQ(hung[0]->getLocalZOrder(), 1);
}

TEST(XmasTree, NothingWaitsAfterALossOrAnOrdinaryWin) {
    // A loss leaves 0; an ordinary win with mission 1 to 4 leaves mission - 4.
    for (int pending : {0, -2, -3}) {
        SCOPED_TRACE(pending);
        GameHarness h;
        launchInDecember(h);
        management()->pendingOrnament = pending;
        ASSERT_NE(enterXmasMap(h), nullptr);
        EXPECT_EQ(h.find<xmas_obj>(), nullptr);
    }
}

TEST(XmasTree, NarrowTopKeepsHighOrnamentsBetweenOneHundredAndTwoHundred) {
    struct Case {
        const char* name;
        bool (*wanted)(const Draws&);
        int expectedX;  // -1: as drawn
    };
    const Case cases[] = {
        {"high and far left", [](const Draws& d) { return d.y > 300 && d.x < 100; }, 100},
        {"high and far right", [](const Draws& d) { return d.y > 300 && d.x > 200; }, 200},
        {"exactly 300 high, far left", [](const Draws& d) { return d.y == 300 && d.x < 100; }, -1},
        {"low and far right", [](const Draws& d) { return d.y <= 300 && d.x > 200; }, -1},
    };
    GameHarness h;
    launchInDecember(h);
    map_xmas* map = enterXmasMap(h);
    ASSERT_NE(map, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned seed = seedWhere(c.wanted);
        const Draws d = drawsFrom(seed);
        map->tree->addobj(3);
        const _getObjData& placed = map->tree->placedObj;
        EXPECT_EQ(placed.ptx, c.expectedX < 0 ? d.x : c.expectedX);
        EXPECT_EQ(placed.pty, d.y);
        EXPECT_EQ(placed.idx, 3);
        EXPECT_EQ(placed.rotate, d.tilt);
        EXPECT_GE(placed.rotate, -20);
        EXPECT_LE(placed.rotate, 20);
        const float scales[] = {0.3f, 0.4f, 0.5f};
        EXPECT_EQ(placed.scale, scales[d.step - 3]);
        const _getObjData& stored = management()->objDataList.back();
        EXPECT_EQ(stored.ptx, placed.ptx);
        EXPECT_EQ(stored.scale, placed.scale);
    }
    // The scales come back from the file as the same floats.
    h.relaunch();
    ASSERT_EQ(management()->objDataList.size(), 4u);
    for (const _getObjData& r : management()->objDataList)
        EXPECT_TRUE(r.scale == 0.3f || r.scale == 0.4f || r.scale == 0.5f) << r.scale;
}

TEST(XmasTree, StoredNumberWithoutAPictureIsLeftOffTheTreeLoggedAndKept) {
    // Pictures exist for ornaments 1 to 3 only.
    const int bad[] = {0, -1, 4, INT_MAX};
    for (int number : bad) {
        SCOPED_TRACE(number);
        GameHarness h;
        h.writeFile("obj_json", R"({"_idx": [1, )" + std::to_string(number) + R"(, 3],
                                   "_ptx": [40, 50, 60], "_pty": [100, 110, 120],
                                   "_rotate": [5, 6, 7], "_scale": [0.3, 0.4, 0.5]})");
        launchInDecember(h);
        ASSERT_EQ(management()->objDataList.size(), 3u);

        map_xmas* map = enterXmasMap(h);
        ASSERT_NE(map, nullptr);
        const std::vector<engine::Sprite*> hung = ornamentsOn(map->tree);
        ASSERT_EQ(hung.size(), 2u);
        EXPECT_EQ(hung[0]->getPicturePath(), "img/xmas/barn_carrot_obj01.png");
        EXPECT_EQ(hung[1]->getPicturePath(), "img/xmas/barn_carrot_obj03.png");
        EXPECT_EQ(hung[1]->getPosition(), engine::Vec2(60, 120));
        EXPECT_TRUE(h.logged("xmas_tree::readData ornament 1 has number " + std::to_string(number) +
                             ", no such ornament: skipped"));

        // Hanging a new one rewrites the file with the unusable record still in its place.
        management()->pendingOrnament = 2;
        map = enterXmasMap(h);
        ASSERT_NE(map, nullptr);
        h.tapNode(h.find<xmas_obj>());
        const Json::Value file = storedFile(h);
        ASSERT_EQ(file["_idx"].size(), 4u) << file;
        EXPECT_EQ(file["_idx"][1].asInt(), number);
        EXPECT_EQ(file["_ptx"][1].asInt(), 50);
        EXPECT_EQ(file["_idx"][3].asInt(), 2);
        EXPECT_EQ(ornamentsOn(map->tree).size(), 3u);
    }
}

}  // namespace
