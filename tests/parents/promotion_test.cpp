// The map's promotion corner on a scene of the test's own: the icons rise into the corner, the
// maker's-apps panel promotes each app in the host's order, the sister product's picture opens the
// sister product on every lift but the close button's, and while either is open nothing beneath
// hears a touch. Both free themselves once, on close or with their scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "parents/lexiboo_banner.h"
#include "parents/lexiboo_detail.h"
#include "parents/shop_detail.h"
#include "parents/shop_icn.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;
using Texts = std::vector<std::string>;

constexpr const char* kPop = "snd/sfx/pop_small.wav";

// Stands in for the map: holds the corner icon and counts every touch that reaches it, through
// both kinds of listener the maps use.
class MapLayer : public engine::Layer {
public:
    static MapLayer* create() {
        auto* layer = new MapLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }

    void onEnter() override {
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        auto* one = engine::EventListenerTouchOneByOne::create();
        one->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++touches;
            return true;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(one, this);
        auto* all = engine::EventListenerTouchAllAtOnce::create();
        all->onTouchesBegan = [this](const std::vector<engine::Touch*>&, engine::Event*) {
            ++touches;
        };
        dispatcher->addEventListenerWithSceneGraphPriority(all, this);
    }

    int touches = 0;
};

// The button under `root` showing `picture`.
engine::MenuItemImage* button(engine::Node* root, const std::string& picture) {
    if (auto* item = dynamic_cast<engine::MenuItemImage*>(root))
        if (item->getNormalPath() == picture) return item;
    for (engine::Node* child : root->getChildren())
        if (engine::MenuItemImage* found = button(child, picture)) return found;
    return nullptr;
}

// Runs a scene holding only the map layer.
MapLayer* startMap(GameHarness& run) {
    MapLayer* layer = MapLayer::create();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    run.runScene(scene);
    return layer;
}

class Promo : public ::testing::Test {
protected:
    void start() { map = startMap(h); }

    template <class Icon>
    Icon* addIcon() {
        Icon* icon = Icon::create();
        map->addChild(icon, 990);
        // Risen and settled.
        h.advance(2.5);
        return icon;
    }

    int count(const std::string& line) const {
        return static_cast<int>(std::count(h.logLines().begin(), h.logLines().end(), line));
    }

    GameHarness h;
    MapLayer* map = nullptr;
};

// ---- Maker's-apps icon and panel

TEST(PromoShop, EveryAppOfThePanelIsPromotedWithItsEventFirst) {
    struct Row {
        const char* picture;
        int app;
    };
    const Row rows[] = {
        {"img/moreapps/icon_1.png", 1},  {"img/moreapps/icon_2.png", 2},
        {"img/moreapps/icon_3.png", 3},  {"img/moreapps/icon_4.png", 4},
        {"img/moreapps/icon_5.png", 5},  {"img/moreapps/icon_6.png", 6},
        {"img/moreapps/icon_7.png", 7},  {"img/moreapps/icon_8.png", 8},
        {"img/moreapps/icon_9.png", 9},  {"img/moreapps/icon_10.png", 10},
        {"img/moreapps/big_1.png", 101}, {"img/moreapps/big_2.png", 102},
    };
    // Only the board changes for the Chinese market.
    for (bool chinaMarket : {false, true}) {
        SCOPED_TRACE(chinaMarket ? "China market" : "other markets");
        GameHarness run;
        run.storeBool("ChinaMarket", chinaMarket);
        MapLayer* layer = startMap(run);
        // rand() answers 6: app 7 is the corner's.
        run.scriptRand({6});
        shop_icn* icon = shop_icn::create();
        layer->addChild(icon, 990);
        ASSERT_EQ(icon->iconItem->getNormalPath(), "img/moreapps/icon_7.png");
        run.advance(2.5);
        EXPECT_EQ(icon->iconItem->convertToWorldSpaceAR({0, 0}), engine::Vec2(1024 - 90, 90));

        run.tapNode(icon->iconItem);
        run.advance(1.0);
        auto* panel = run.find<shop_detail>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->bg->getPicturePath(),
                  chinaMarket ? "img/shop/shop_bg_02.png" : "img/shop/shop_bg_00.png");
        EXPECT_EQ(panel->bg->getPosition(), engine::Vec2(512, 384)) << "dropped in and settled";

        for (const Row& row : rows) {
            SCOPED_TRACE(row.picture);
            engine::MenuItemImage* item = button(panel->bg, row.picture);
            ASSERT_NE(item, nullptr);
            const std::size_t calls = run.hostCallTexts().size();
            const std::size_t sounds = run.audio().size();
            run.tapNode(item);
            const Texts all = run.hostCallTexts();
            EXPECT_EQ(Texts(all.begin() + static_cast<long>(calls), all.end()),
                      (Texts{"trackEvent(" + std::to_string(20000 + row.app) + ")",
                             "crosspromotion(" + std::to_string(row.app) + ")"}));
            EXPECT_EQ(run.effectsPlayed(sounds), Texts{kPop});
            EXPECT_EQ(run.find<shop_detail>(), panel) << "the panel stays open";
        }
        EXPECT_EQ(layer->touches, 0);
    }
}

TEST_F(Promo, OpenShopPanelTakesEveryTouchUntilClosedThenTheIconOpensAFreshOne) {
    start();
    shop_icn* icon = addIcon<shop_icn>();
    h.tapNode(icon->iconItem);
    shop_detail* panel = h.find<shop_detail>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), h.scene());
    EXPECT_EQ(panel->getLocalZOrder(), 2147483647);

    // The corner icon while the board is still above the screen, then, once it has landed, the
    // dimmed map and the board between its buttons.
    const std::size_t sounds = h.audio().size();
    h.tapNode(icon->iconItem);
    h.advance(1.0);
    h.tap(10, 10);
    h.tap(512, 444);
    EXPECT_EQ(map->touches, 0);
    EXPECT_TRUE(h.hostCallTexts().empty());
    EXPECT_TRUE(h.effectsPlayed(sounds).empty());
    EXPECT_EQ(h.findAll<shop_detail>().size(), 1u);

    h.tapNode(panel->closeItem);
    EXPECT_EQ(h.effectsPlayed(sounds), Texts{kPop});
    EXPECT_EQ(count("shop_detail::~shop_detail()"), 1);
    EXPECT_EQ(h.find<shop_detail>(), nullptr);
    EXPECT_TRUE(h.hostCallTexts().empty());

    h.tap(10, 10);
    EXPECT_EQ(map->touches, 2) << "one touch, heard by each of the map's two listeners";
    h.tapNode(icon->iconItem);
    EXPECT_NE(h.find<shop_detail>(), nullptr);
}

// ---- Sister product's icon and picture

TEST(PromoSister, PictureOpensTheProductOnEveryLiftButTheCloseButtons) {
    struct Row {
        int language;
        const char* picture;
    };
    // Chinese shares the picture of the other languages.
    const Row rows[] = {{0, "img/moreapps/1500x768_0.png"},
                        {1, "img/moreapps/1500x768_1.png"},
                        {2, "img/moreapps/1500x768_0.png"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        GameHarness run;
        run.storeInt("language", row.language);
        MapLayer* layer = startMap(run);
        auto* icon = lexiboo_banner::create();
        layer->addChild(icon, 990);
        EXPECT_EQ(icon->iconItem->getNormalPath(), "img/moreapps/icon_1.png");
        run.advance(2.5);

        run.tapNode(icon->iconItem);
        auto* popup = run.find<lexiboo_detail>();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->bg->getPicturePath(), row.picture);
        EXPECT_TRUE(run.hostCallTexts().empty()) << "the opening tap opens nothing more";

        const Texts once{"trackEvent(888)", "openlexiboo()"};
        // While the picture still drops, on the dimmed map beside it.
        run.tap(10, 10);
        EXPECT_EQ(run.hostCallTexts(), once);
        run.advance(1.0);
        EXPECT_EQ(popup->bg->getPosition(), engine::Vec2(512, 384));
        run.tapNode(popup->bg);
        run.tapNode(icon->iconItem);
        EXPECT_EQ(run.hostCallTexts().size(), 6u);
        EXPECT_EQ(layer->touches, 0);

        const std::size_t sounds = run.audio().size();
        run.tapNode(popup->closeItem);
        EXPECT_EQ(run.hostCallTexts().size(), 6u) << "the close button opens nothing";
        EXPECT_EQ(run.effectsPlayed(sounds), Texts{kPop});
        EXPECT_TRUE(run.logged("lexiboo_detail::~lexiboo_detail()"));
        EXPECT_EQ(run.find<lexiboo_detail>(), nullptr);
    }
}

// ---- Both panels

TEST_F(Promo, PanelsOpenWhenTheMapGoesAreFreedWithIt) {
    start();
    shop_icn* shopIcon = addIcon<shop_icn>();
    h.tapNode(shopIcon->iconItem);
    // Opened directly: the shop panel above would take the tap on the sister icon.
    lexiboo_detail::create()->show();
    ASSERT_EQ(h.findAll<shop_detail>().size(), 1u);
    ASSERT_EQ(h.findAll<lexiboo_detail>().size(), 1u);

    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    h.frames(1);
    EXPECT_EQ(count("shop_detail::~shop_detail()"), 1);
    EXPECT_EQ(count("lexiboo_detail::~lexiboo_detail()"), 1);
    EXPECT_EQ(count("shop_icn::~shop_icn()"), 1);
}

}  // namespace
