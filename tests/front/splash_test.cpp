// The launch's splashes and the loading scene between scenes: what a player sees and hears from
// launch to the title page, in frames of 1/60 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/LoadingScene.h"
#include "core/SceneChanges.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"
#include "front/intro.h"
#include "front/logo.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;

// Something seen at a frame: "enter:intro", "exit:logo", "effect:snd/logo.mp3", "host:trackView()".
struct Mark {
    std::string what;
    long frame;
};

class Recorder {
public:
    explicit Recorder(GameHarness& h) : h_(h) { take(); }

    // Steps `frames` frames one at a time, calling `each` before every step.
    void run(int frames, const std::function<void()>& each = {}) {
        for (int i = 0; i < frames; ++i) {
            if (each) each();
            h_.frames(1);
            take();
        }
    }
    // Steps until `what` has been seen; false after `seconds`.
    bool runUntilSeen(const std::string& what, double seconds,
                      const std::function<void()>& each = {}) {
        int limit = static_cast<int>(seconds * 60);
        for (int i = 0; i < limit && frameOf(what) < 0; ++i) run(1, each);
        return frameOf(what) >= 0;
    }

    long frameOf(const std::string& what, int nth = 0) const {
        for (const Mark& m : marks_)
            if (m.what == what && nth-- == 0) return m.frame;
        return -1;
    }
    int count(const std::string& what) const {
        return static_cast<int>(std::count_if(marks_.begin(), marks_.end(),
                                              [&](const Mark& m) { return m.what == what; }));
    }
    std::vector<std::string> sceneOrder() const {
        std::vector<std::string> out;
        for (const Mark& m : marks_)
            if (m.what.rfind("enter:", 0) == 0 || m.what.rfind("exit:", 0) == 0)
                out.push_back(m.what);
        return out;
    }
    const std::vector<Mark>& marks() const { return marks_; }

private:
    void take() {
        const auto& scenes = h_.sceneEvents();
        for (; scenes_ < scenes.size(); ++scenes_) marks_.push_back({scenes[scenes_], h_.frame()});
        const auto effects = h_.effectsPlayed();
        for (; effects_ < effects.size(); ++effects_)
            marks_.push_back({"effect:" + effects[effects_], h_.frame()});
        const auto calls = h_.hostCallTexts(true);
        for (; calls_ < calls.size(); ++calls_)
            marks_.push_back({"host:" + calls[calls_], h_.frame()});
    }

    GameHarness& h_;
    std::vector<Mark> marks_;
    std::size_t scenes_ = 0, effects_ = 0, calls_ = 0;
};

const std::vector<std::string> kLaunchToTitle = {
    "enter:logo",  //
    "exit:logo",  "enter:LoadingScene", "enter:intro",      "exit:LoadingScene",
    "exit:intro", "enter:LoadingScene", "enter:index_page", "exit:LoadingScene",
};

// Launches and plays to the end of the fade into the title page.
Recorder launchToTitle(GameHarness& h, const std::function<void()>& each = {}) {
    h.launch();
    Recorder r(h);
    EXPECT_TRUE(r.runUntilSeen("enter:index_page", 12.0, each));
    r.run(70, each);
    return r;
}

TEST(Splash, LaunchRunsLogoIntroAndTitleWithOneSecondWhiteFades) {
    GameHarness h;
    h.launch();
    Recorder r(h);
    ASSERT_EQ(h.sceneClass(), "logo");

    ASSERT_TRUE(r.runUntilSeen("enter:intro", 6.0));
    // The fade into the intro: one second through plain white, the intro counting as the scene.
    auto* fade = engine::Director::getInstance()->getTransition();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
    EXPECT_EQ(fade->getFadeColor(), engine::Color3B(255, 255, 255));
    EXPECT_EQ(h.sceneClass(), "intro");

    ASSERT_TRUE(r.runUntilSeen("enter:index_page", 6.0));
    fade = engine::Director::getInstance()->getTransition();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
    EXPECT_EQ(fade->getFadeColor(), engine::Color3B(255, 255, 255));
    r.run(70);

    EXPECT_EQ(r.sceneOrder(), kLaunchToTitle);
    EXPECT_EQ(h.sceneClass(), "index_page");

    const long logoIn = r.frameOf("enter:logo");
    const long introIn = r.frameOf("enter:intro");
    // Each splash shows for 3.5 s; the loading scene is on stage one frame before its fade.
    EXPECT_EQ(r.frameOf("exit:logo") - logoIn, 210);
    EXPECT_EQ(introIn - r.frameOf("enter:LoadingScene"), 1);
    EXPECT_EQ(r.frameOf("exit:LoadingScene") - introIn, 60);
    EXPECT_EQ(r.frameOf("exit:intro") - introIn, 210);
    const long titleIn = r.frameOf("enter:index_page");
    EXPECT_EQ(titleIn - r.frameOf("enter:LoadingScene", 1), 1);
    EXPECT_EQ(r.frameOf("exit:LoadingScene", 1) - titleIn, 60);
}

TEST(Splash, SoundsAndTheStartCallComeOnceAtTheirTimes) {
    GameHarness h;
    // Music calls made while a splash was the scene on stage.
    int splashMusic = 0;
    const auto watch = [&] {
        const std::string scene = h.sceneClass();
        if (scene != "logo" && scene != "intro") return;
        splashMusic = static_cast<int>(
            std::count_if(h.audio().begin(), h.audio().end(),
                          [](const engine::AudioCall& c) { return c.op == "playMusic"; }));
    };
    Recorder r = launchToTitle(h, watch);

    EXPECT_EQ(r.count("effect:snd/logo.mp3"), 1);
    EXPECT_EQ(r.count("effect:snd/voice/brand.mp3"), 1);
    EXPECT_EQ(r.frameOf("effect:snd/logo.mp3") - r.frameOf("enter:logo"), 12);
    EXPECT_EQ(r.frameOf("effect:snd/voice/brand.mp3") - r.frameOf("enter:intro"), 60);
    for (const auto& call : h.audio()) {
        if (call.op != "playEffect") continue;
        EXPECT_FALSE(call.loop) << call.path;
        EXPECT_FLOAT_EQ(call.pitch, 1.0f) << call.path;
        EXPECT_FLOAT_EQ(call.pan, 0.0f) << call.path;
        EXPECT_FLOAT_EQ(call.volume, 1.0f) << call.path;
    }
    // No music during the splashes: the title page starts its own.
    EXPECT_EQ(splashMusic, 0);

    EXPECT_EQ(r.count("host:trackView()"), 1);
    const long track = r.frameOf("host:trackView()");
    ASSERT_GE(track, 0);
    EXPECT_LT(track, r.frameOf("enter:intro"));
}

TEST(Splash, OldSceneIsGoneBeforeTheNextOneIsBuilt) {
    GameHarness h;
    Recorder r = launchToTitle(h);
    const auto& log = h.logLines();
    // Each destructor line comes in the frame its scene leaves, before the loading scene builds
    // the next one; the loading scenes go when their fades end.
    const int logoGone = h.logIndex("logo::~logo()");
    const int introGone = h.logIndex("intro::~intro()");
    ASSERT_GE(logoGone, 0);
    ASSERT_GE(introGone, 0);
    EXPECT_LT(logoGone, introGone);
    EXPECT_EQ(std::count(log.begin(), log.end(), "LoadingScene::~LoadingScene()"), 2);
    const int firstLoadingGone = h.logIndex("LoadingScene::~LoadingScene()");
    EXPECT_GT(firstLoadingGone, logoGone);
    EXPECT_LT(firstLoadingGone, introGone);
    EXPECT_EQ(h.find<logo>(), nullptr);
    EXPECT_EQ(h.find<intro>(), nullptr);
}

// A scene with a picture of its own, leaving as every scene does.
class OldScene : public engine::Layer {
public:
    static OldScene* create() {
        auto* l = new OldScene();
        l->init();
        l->autorelease();
        return l;
    }
    bool init() override {
        engine::Layer::init();
        addChild(engine::Sprite::create("img/test/old_scene_bg.png"));
        return true;
    }
    void onExit() override {
        removeAllChildren();
        engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    }
    ~OldScene() override { engine::log("OldScene::~OldScene()"); }
};

// The target: notes, while it is being built, what is still around from the old scene.
class ProbeTarget : public engine::Layer {
public:
    static bool oldTextureAtInit;
    static bool oldSceneDestroyedAtInit;
    static int builds;
    static const std::vector<std::string>* logLines;

    static engine::Scene* createScene() {
        auto* s = engine::Scene::create();
        auto* l = new ProbeTarget();
        l->init();
        l->autorelease();
        s->addChild(l);
        return s;
    }
    bool init() override {
        engine::Layer::init();
        ++builds;
        oldTextureAtInit = engine::Director::getInstance()->getTextureCache()->hasTexture(
            "img/test/old_scene_bg.png");
        oldSceneDestroyedAtInit = std::find(logLines->begin(), logLines->end(),
                                            "OldScene::~OldScene()") != logLines->end();
        return true;
    }
};
bool ProbeTarget::oldTextureAtInit = true;
bool ProbeTarget::oldSceneDestroyedAtInit = false;
int ProbeTarget::builds = 0;
const std::vector<std::string>* ProbeTarget::logLines = nullptr;

TEST(LoadingScene, ExitsAndPurgesTheOldSceneBeforeBuildingTheTarget) {
    GameHarness h;
    ProbeTarget::logLines = &h.logLines();
    ProbeTarget::builds = 0;

    auto* scene = engine::Scene::create();
    scene->addChild(OldScene::create());
    h.runScene(scene);
    h.frames(1);
    ASSERT_TRUE(h.hasTexture("img/test/old_scene_bg.png"));

    engine::Director::getInstance()->replaceScene(LoadingScene<ProbeTarget>::scene());
    // The change waits for the next frame: the caller's scene is still the one on stage.
    EXPECT_EQ(h.sceneClass(), "OldScene");
    EXPECT_EQ(ProbeTarget::builds, 0);
    h.frames(1);
    EXPECT_EQ(ProbeTarget::builds, 1);
    EXPECT_TRUE(ProbeTarget::oldSceneDestroyedAtInit);
    EXPECT_FALSE(ProbeTarget::oldTextureAtInit);
    EXPECT_EQ(h.sceneClass(), "LoadingScene");

    h.advance(1.2);
    EXPECT_EQ(h.sceneClass(), "ProbeTarget");
    EXPECT_EQ(ProbeTarget::builds, 1);
    EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
    ProbeTarget::logLines = nullptr;
}

TEST(Splash, TapsAndBackKeyChangeNothing) {
    std::vector<Mark> undisturbed;
    {
        GameHarness quiet;
        undisturbed = launchToTitle(quiet).marks();
    }

    GameHarness h;
    int n = 0;
    // Fingers down, moved and lifted here and there, two at once, and the Back key, over and over.
    const auto poke = [&] {
        if (h.sceneClass() == "index_page") return;  // the title page answers touches and Back
        const int phase = n++ % 8;
        const float x = static_cast<float>(100 + (n * 37) % 800);
        const float y = static_cast<float>(100 + (n * 53) % 560);
        if (phase == 0) h.touchDown(1, x, y);
        if (phase == 1) h.touchMove(1, x + 10, y + 10);
        if (phase == 2) h.touchUp(1, x + 10, y + 10);
        if (phase == 3) h.multiDown({{2, {512, 384}}, {3, {200, 600}}});
        if (phase == 4) h.touchUp(2, 512, 384), h.touchUp(3, 200, 600);
        if (phase == 5) h.pressBack();
    };
    const Recorder poked = launchToTitle(h, poke);

    ASSERT_EQ(poked.marks().size(), undisturbed.size());
    for (std::size_t i = 0; i < undisturbed.size(); ++i) {
        EXPECT_EQ(poked.marks()[i].what, undisturbed[i].what);
        EXPECT_EQ(poked.marks()[i].frame, undisturbed[i].frame) << undisturbed[i].what;
    }
    EXPECT_FALSE(h.ended());
}

TEST(Splash, BackgroundDuringTheLogoKeepsTheTimeLeft) {
    GameHarness h;
    h.launch();
    Recorder r(h);
    r.run(60);  // 1.0 s of the logo's 3.5 s
    h.toBackground();
    r.run(600);  // ten seconds away: nothing moves
    EXPECT_EQ(h.sceneClass(), "logo");
    EXPECT_EQ(r.frameOf("exit:logo"), -1);
    h.toForeground();
    const long back = h.frame();
    ASSERT_TRUE(r.runUntilSeen("exit:logo", 4.0));
    // The 2.5 s left, and at most the one frame after the return that carries no time.
    const long left = r.frameOf("exit:logo") - back;
    EXPECT_GE(left, 150);
    EXPECT_LE(left, 151);
    ASSERT_TRUE(r.runUntilSeen("enter:index_page", 6.0));
    EXPECT_EQ(r.count("host:trackView()"), 1);
}

TEST(Splash, BackgroundBeforeTheLogoSoundDelaysIt) {
    GameHarness h;
    h.launch();
    Recorder r(h);
    r.run(6);  // 0.1 s
    h.toBackground();
    r.run(120);
    EXPECT_EQ(r.count("effect:snd/logo.mp3"), 0);
    h.toForeground();
    const long back = h.frame();
    ASSERT_TRUE(r.runUntilSeen("effect:snd/logo.mp3", 1.0));
    const long left = r.frameOf("effect:snd/logo.mp3") - back;
    EXPECT_GE(left, 6);
    EXPECT_LE(left, 7);
}

// Every edge of the scene graph goes through the loading scene to its target; the season
// choices read the stored flag at the moment of the call.
TEST(SceneGraph, EveryTargetIsReachedThroughTheLoadingScene) {
    struct Row {
        const char* name;
        void (*go)();
        bool xmas;
        const char* target;
    };
    const Row rows[] = {
        {"intro", goToIntro, false, "intro"},
        {"title", goToTitle, false, "index_page"},
        {"farm map", goToFarmMap, true, "map_page"},
        {"xmas map", goToXmasMap, false, "map_xmas"},
        {"season map, xmas", goToMapOfSeason, true, "map_xmas"},
        {"season map, other", goToMapOfSeason, false, "map_page"},
        {"barn", goToBarn, false, "barn_main"},
        {"sheep yard", goToSheepYard, false, "sheep_new_main"},
        {"sheep jump", goToSheepJump, false, "sheep_main"},
        {"carrot", goToCarrot, true, "carrot_main"},
        {"xmas carrot", goToCarrotXmas, false, "carrot_main_xmas"},
        {"season carrot, xmas", goToCarrotOfSeason, true, "carrot_main_xmas"},
        {"season carrot, other", goToCarrotOfSeason, false, "carrot_main"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameHarness h;
        h.launch();
        engine::SettingsStore::getInstance()->setBoolForKey("xmas", row.xmas);
        Recorder r(h);
        row.go();
        ASSERT_TRUE(r.runUntilSeen(std::string("enter:") + row.target, 1.0));
        EXPECT_EQ(r.frameOf("enter:LoadingScene") + 1,
                  r.frameOf(std::string("enter:") + row.target));
        auto* fade = engine::Director::getInstance()->getTransition();
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 1.0f);
        EXPECT_EQ(fade->getFadeColor(), engine::Color3B(255, 255, 255));
        r.run(61);
        EXPECT_EQ(h.sceneClass(), row.target);
        EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
    }
}

}  // namespace
