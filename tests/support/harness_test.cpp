// The test harness itself: its folder, its clock of 1/60 s frames, relaunching in the same
// folder, input reaching a scene's listeners, and the recorders every game test reads.
#include "support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Management.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/file_utils.h"
#include "engine/host_bridge.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"

namespace {

using tuppel_test::GameHarness;
namespace platform = engine::platform;

// Casting to int drops the fraction, so journal entries compare as exact text: a touch at
// 25.9,10.2 would read "25,10".
std::string point(const engine::Vec2& p) {
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

// A scene layer that writes down every touch and key it is given, with the harness frame.
class InputLayer : public engine::Layer {
public:
    // Both pointers are kept raw and not owned, so the journal and the harness have to outlive any
    // event the layer may still get. The layer is autoreleased, so a scene has to take it as a
    // child to keep it alive.
    static InputLayer* create(std::vector<std::string>* journal, const GameHarness* h) {
        auto* layer = new InputLayer(journal, h);
        layer->init();
        layer->autorelease();
        return layer;
    }

    void onEnter() override {
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        auto* one = engine::EventListenerTouchOneByOne::create();
        one->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            note("began", t);
            // Returning true claims the touch, which is what brings its later moves, end or cancel
            // to this listener. With false the journal would hold only the "began" entries.
            return true;
        };
        one->onTouchMoved = [this](engine::Touch* t, engine::Event*) { note("moved", t); };
        one->onTouchEnded = [this](engine::Touch* t, engine::Event*) { note("ended", t); };
        one->onTouchCancelled = [this](engine::Touch* t, engine::Event*) { note("cancelled", t); };
        dispatcher->addEventListenerWithSceneGraphPriority(one, this);
        auto* all = engine::EventListenerTouchAllAtOnce::create();
        all->onTouchesBegan = [this](const std::vector<engine::Touch*>& touches, engine::Event*) {
            // Only the number of touches is written. "all-began x2" thus tells one event with two
            // fingers apart from two events with one finger each.
            journal_->push_back("all-began x" + std::to_string(touches.size()));
        };
        dispatcher->addEventListenerWithSceneGraphPriority(all, this);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](engine::KeyCode code, engine::Event*) {
            journal_->push_back("key " + std::to_string(code) + " @" + std::to_string(h_->frame()));
        };
        dispatcher->addEventListenerWithSceneGraphPriority(keys, this);
    }

private:
    InputLayer(std::vector<std::string>* journal, const GameHarness* h)
        : journal_(journal), h_(h) {}
    // Builds entries such as "began 0 100,200 @1": what happened, touch id, point, then the frame
    // count read at the moment the event arrives.
    void note(const char* what, engine::Touch* t) {
        journal_->push_back(std::string(what) + " " + std::to_string(t->getId()) + " " +
                            point(t->getLocation()) + " @" + std::to_string(h_->frame()));
    }
    std::vector<std::string>* journal_;
    const GameHarness* h_;
};

// A layer with no behaviour, there for its class name: the scene recorder and sceneClass() report
// a scene by its first child.
class OtherLayer : public engine::Layer {
public:
    static OtherLayer* create() {
        auto* layer = new OtherLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
};

// With a null layer the scene stays empty, and the recorder then names the scene itself, as in
// "enter:Scene".
engine::Scene* sceneWith(engine::Node* layer) {
    engine::Scene* scene = engine::Scene::create();
    if (layer) scene->addChild(layer);
    return scene;
}

TEST(Harness, EachHarnessHasAFreshFolderThatGoesWithIt) {
    std::string first;
    {
        GameHarness h;
        // A copy, because dataDir() returns a reference into the harness and the path is still
        // needed after that harness is destroyed.
        first = h.dataDir();
        // Searching backwards from position 0 can match only at index 0, so this is a "starts
        // with" check.
        EXPECT_EQ(first.rfind("/tmp/", 0), 0u);
        EXPECT_EQ(engine::FileUtils::getInstance()->getWritablePath(), first);
        h.writeFile("note.txt", "kept?");
        h.storeInt("answer", 42);
        EXPECT_EQ(h.readFile("note.txt"), "kept?");
        // storeInt flushes at once, so the settings file is there although nothing was launched.
        EXPECT_TRUE(h.fileExists("settings.json"));
    }
    EXPECT_FALSE(std::filesystem::exists(first));

    GameHarness h;
    EXPECT_NE(h.dataDir(), first);
    EXPECT_FALSE(h.fileExists("note.txt"));
    EXPECT_EQ(h.storedInt("answer"), 0);
    EXPECT_TRUE(h.flushed().empty());
}

TEST(Harness, FramesAreSixtiethsOfASecondAndCountWhileTheLoopIsStopped) {
    GameHarness h;
    h.setNow(2026, 10, 31, 23, 59, 30);
    const std::time_t start = platform::now();
    h.runScene(sceneWith(OtherLayer::create()));
    // runScene steps one frame itself, so every count below starts from 1.
    EXPECT_EQ(h.frame(), 1);
    auto* director = engine::Director::getInstance();
    // Taken after that first frame, so the differences below count only the frames stepped from
    // here on.
    const unsigned long loopFrames = director->getTotalFrames();

    h.advance(3.0);
    EXPECT_EQ(h.frame(), 181);
    h.advance(0.51);  // rounded to the nearest frame
    // 0.51 s is 30.6 frames, rounded to 31: 181 + 31 = 212. The director saw the same frames less
    // the first one, 211.
    EXPECT_EQ(h.frame(), 212);
    EXPECT_EQ(director->getTotalFrames() - loopFrames, 211u);

    h.toBackground();
    EXPECT_FALSE(h.loopRunning());
    // 27 s adds 1620 frames to the harness count, 212 + 1620 = 1832, while the director's own
    // count must stay at 211.
    h.advance(27.0);
    // The device's time goes on while the game's loop stands still.
    EXPECT_EQ(h.frame(), 1832);
    EXPECT_EQ(director->getTotalFrames() - loopFrames, 211u);
    h.toForeground();
    EXPECT_TRUE(h.loopRunning());
    // 1832 frames are 30.53 s, of which the clock shows 30 whole seconds. From 23:59:30 that is
    // exactly midnight, so the date has moved on to 1 November.
    EXPECT_EQ(platform::now() - start, 30);
    std::tm local = platform::localNow();
    EXPECT_EQ(local.tm_mon + 1, 11);
    EXPECT_EQ(local.tm_mday, 1);

    long asked = -1;
    // Needs 68 more frames, about 1.13 s, so the condition is met before the 2 s limit and
    // stepping ends exactly at frame 1900.
    EXPECT_TRUE(h.runUntil([&] { return (asked = h.frame()) >= 1900; }, 2.0));
    EXPECT_EQ(h.frame(), 1900);
    // A condition that never holds uses up the whole limit: 0.5 s is 30 frames, from 1900 to 1930.
    EXPECT_FALSE(h.runUntil([] { return false; }, 0.5));
    EXPECT_EQ(h.frame(), 1930);
}

TEST(Harness, RelaunchIsANewProcessInTheSameFolder) {
    GameHarness h;
    h.setNow(2026, 6, 15, 10, 0, 0);
    h.setLanguage(platform::kKorean);
    h.launch();
    ASSERT_EQ(h.sceneClass(), "logo");
    EXPECT_TRUE(h.logged("firstsetting"));
    const std::string dir = h.dataDir();
    h.writeFile("mine.txt", "still here");
    h.storeInt("flushedKey", 7);
    h.advance(2.0);
    // Changed only in memory. It must read 0 after the relaunch, which shows that the game's
    // singletons are built anew and not carried over.
    Management::sharedManagement()->gameEnterCount = 9;
    // Written straight to the store without a flush, unlike storeInt above, so this value must be
    // lost with the process.
    engine::SettingsStore::getInstance()->setIntegerForKey("unflushed", 5);

    h.relaunch();
    EXPECT_EQ(h.dataDir(), dir);
    EXPECT_EQ(h.readFile("mine.txt"), "still here");
    EXPECT_EQ(h.storedInt("flushedKey"), 7);
    // Only what was flushed survives a process.
    EXPECT_EQ(h.storedInt("unflushed"), 0);
    EXPECT_FALSE(h.logged("firstsetting"));
    EXPECT_TRUE(h.logged("------------- 2026 6 15"));
    EXPECT_EQ(h.sceneEvents(), std::vector<std::string>{"enter:logo"});
    EXPECT_EQ(h.frame(), 1);
    EXPECT_EQ(Management::sharedManagement()->gameEnterCount, 0);
    EXPECT_EQ(platform::currentLanguage(), platform::kKorean);
    EXPECT_EQ(h.storedInt("language"), 1);
    // The clock went on from where the first process left it.
    std::tm local = platform::localNow();
    // The first process ran 121 frames, one at launch and 120 in advance(2.0), and the relaunch
    // adds one: 122 frames are 2.03 s after 10:00:00.
    EXPECT_EQ(local.tm_hour, 10);
    EXPECT_EQ(local.tm_sec, 2);
}

TEST(Harness, TouchesAndKeysReachTheScenesListeners) {
    GameHarness h;
    std::vector<std::string> journal;
    h.runScene(sceneWith(InputLayer::create(&journal, &h)));

    h.tap(100, 200);
    // The per-touch listener hears the touch before the all-at-once one. The end comes one frame
    // after the start, hence @1 and @2.
    EXPECT_EQ(journal, (std::vector<std::string>{"began 0 100,200 @1", "all-began x1",
                                                 "ended 0 100,200 @2"}));

    journal.clear();
    // Four moves split the line into steps of 25,10. The tap left the count at frame 2, so the
    // moves fall on frames 3 to 6 and the lift on frame 7.
    h.drag(0, 0, 100, 40, 4, 3);
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "began 3 0,0 @2", "all-began x1", "moved 3 25,10 @3", "moved 3 50,20 @4",
                           "moved 3 75,30 @5", "moved 3 100,40 @6", "ended 3 100,40 @7"}));

    journal.clear();
    // Unlike tap and drag, these single calls step no frame, so every entry from here on carries
    // @7.
    h.multiDown({{1, {10, 10}}, {2, {500, 300}}});
    h.touchMove(2, 510, 310);
    // Cancel takes only an id; the event reports the finger's last known point, 510,310 from the
    // move before it.
    h.touchCancel(2);
    h.touchUp(1, 12, 12);
    EXPECT_EQ(journal, (std::vector<std::string>{"began 1 10,10 @7", "began 2 500,300 @7",
                                                 "all-began x2", "moved 2 510,310 @7",
                                                 "cancelled 2 510,310 @7", "ended 1 12,12 @7"}));

    // Several fingers move and lift in one event each.
    journal.clear();
    h.multiDown({{1, {10, 10}}, {2, {500, 300}}});
    // Finger 2 is listed first on purpose: the entries must follow the order given, not the order
    // of the ids.
    h.multiMove({{2, {505, 305}}, {1, {15, 15}}});
    h.multiUp({{1, {20, 20}}, {2, {510, 310}}});
    EXPECT_EQ(journal,
              (std::vector<std::string>{"began 1 10,10 @7", "began 2 500,300 @7", "all-began x2",
                                        "moved 2 505,305 @7", "moved 1 15,15 @7",
                                        "ended 1 20,20 @7", "ended 2 510,310 @7"}));

    journal.clear();
    h.pressBack();
    h.releaseKey(42);
    EXPECT_EQ(journal, (std::vector<std::string>{"key 6 @7", "key 42 @7"}));

    // tapNode aims at the middle of what is seen: here a scaled sprite inside a moved parent.
    engine::Node* holder = engine::Node::create();
    holder->setPosition(300, 100);
    engine::Sprite* sprite = engine::Sprite::create();
    sprite->setContentSize({100, 60});
    sprite->setPosition(50, 50);
    sprite->setScale(2);
    holder->addChild(sprite);
    h.scene()->addChild(holder);
    // The sprite's centre is at 300 + 50, 100 + 50 = 350,150 and its scaled size is 200 x 120, so
    // the box starts at 350 - 100, 150 - 60 = 250,90.
    engine::Rect box = GameHarness::boxOf(sprite);
    EXPECT_FLOAT_EQ(box.origin.x, 250);
    EXPECT_FLOAT_EQ(box.origin.y, 90);
    EXPECT_FLOAT_EQ(box.size.width, 200);
    EXPECT_FLOAT_EQ(box.size.height, 120);
    journal.clear();
    h.tapNode(sprite);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "began 0 350,150 @7");
}

TEST(Harness, RecordersSeeScenesSoundsHostCallsLogStoreAndTextures) {
    GameHarness h;
    h.removeHostMethod("openURL");
    h.runScene(sceneWith(OtherLayer::create()));
    EXPECT_EQ(h.sceneClass(), "OtherLayer");

    // The swap is checked after the next frame, so a frame is stepped before the events are read.
    // The old scene's exit comes before the new one's enter.
    engine::Director::getInstance()->replaceScene(sceneWith(nullptr));
    h.frames(1);
    EXPECT_EQ(h.sceneEvents(),
              (std::vector<std::string>{"enter:OtherLayer", "exit:OtherLayer", "enter:Scene"}));

    auto* audio = engine::AudioEngine::getInstance();
    audio->setBackgroundMusicVolume(0.3f);
    audio->playBackgroundMusic("snd/bgm/intro.mp3", true);
    audio->playEffect("snd/sfx/pop_small.wav");
    audio->playEffect("snd/sfx/boing.wav");
    EXPECT_EQ(h.effectsPlayed(),
              (std::vector<std::string>{"snd/sfx/pop_small.wav", "snd/sfx/boing.wav"}));
    // audio() also holds the volume and music calls, so its last index points at the final call,
    // and only "boing" is left from there.
    EXPECT_EQ(h.effectsPlayed(h.audio().size() - 1), std::vector<std::string>{"snd/sfx/boing.wav"});
    EXPECT_EQ(h.musicPath(), "snd/bgm/intro.mp3");
    EXPECT_TRUE(h.musicPlaying());
    EXPECT_FLOAT_EQ(h.musicVolume(), 0.3f);

    auto* bridge = engine::HostBridge::getInstance();
    bridge->callStaticVoidMethod("trackEvent", "(I)V", 100);
    // This method was removed above, so the call shows up only in the full list, yet it still
    // counts as one of the three lookups.
    bridge->callStaticVoidMethod("openURL", "(I)V", 3);
    bridge->callStaticVoidMethod("trackView", "()V");
    EXPECT_EQ(h.hostCallTexts(), (std::vector<std::string>{"trackEvent(100)", "trackView()"}));
    EXPECT_EQ(h.hostCallTexts(true),
              (std::vector<std::string>{"trackEvent(100)", "openURL(3)", "trackView()"}));
    EXPECT_EQ(h.hostLookups(), 3);

    engine::log("first %d", 1);
    engine::log("second");
    engine::log("first %d", 1);
    EXPECT_TRUE(h.logged("second"));
    const int firstAt = h.logIndex("first 1");
    ASSERT_GE(firstAt, 0);
    // Starting one past the first match finds the second, identical line; starting at firstAt
    // would return the same index again.
    EXPECT_GT(h.logIndex("first 1", firstAt + 1), firstAt);
    EXPECT_EQ(h.logIndex("third"), -1);

    // The flushing call has to come before the plain write of "count"; in the other order its
    // flush could take "count" to disk as well.
    h.storeBool("flag", true);
    engine::SettingsStore::getInstance()->setIntegerForKey("count", 3);
    EXPECT_TRUE(h.storedBool("flag"));
    EXPECT_EQ(h.storedInt("count"), 3);
    EXPECT_TRUE(h.isFlushed("flag"));
    EXPECT_FALSE(h.isFlushed("count"));

    h.scene()->addChild(engine::Sprite::create("img/test/harness.png"));
    EXPECT_TRUE(h.hasTexture("img/test/harness.png"));
    const auto paths = h.textures();
    EXPECT_NE(std::find(paths.begin(), paths.end(), "img/test/harness.png"), paths.end());
    // Exactly one match is expected because the running scene was created empty, without a layer.
    EXPECT_EQ(h.findByPicture("img/test/harness.png").size(), 1u);
    EXPECT_EQ(h.findByClass("Sprite").size(), 1u);
    EXPECT_NE(h.find<engine::Sprite>(), nullptr);

    h.clearRecords();
    EXPECT_TRUE(h.logLines().empty());
    EXPECT_TRUE(h.audio().empty());
    EXPECT_TRUE(h.hostCalls().empty());
    EXPECT_TRUE(h.sceneEvents().empty());
    // The sound's state is no record: the music still plays.
    EXPECT_TRUE(h.musicPlaying());
}

TEST(Harness, DatesLanguageAndSeedsAreTheTests) {
    std::vector<int> first;
    std::vector<unsigned> firstDevice;
    {
        GameHarness h;
        h.setNow(2027, 2, 3, 4, 5, 6);
        std::tm local = platform::localNow();
        // std::tm counts years from 1900 and months from 0, hence the offsets.
        EXPECT_EQ(local.tm_year + 1900, 2027);
        EXPECT_EQ(local.tm_mon + 1, 2);
        EXPECT_EQ(local.tm_mday, 3);
        EXPECT_EQ(local.tm_hour, 4);
        EXPECT_EQ(local.tm_min, 5);
        EXPECT_EQ(local.tm_sec, 6);
        h.setLanguage(platform::kChineseSimplified);
        EXPECT_EQ(platform::currentLanguage(), platform::kChineseSimplified);

        // Scripted values come out first, in order. Both are used up before the seed is set, so
        // the three values recorded below come from the seeded sequence alone.
        h.scriptRand({5, 7});
        EXPECT_EQ(platform::crand(), 5);
        EXPECT_EQ(platform::crand(), 7);
        h.setRandSeed(42);
        h.setDeviceSeed(9);
        for (int i = 0; i < 3; ++i) first.push_back(platform::crand());
        for (int i = 0; i < 3; ++i) firstDevice.push_back(platform::deviceSeed());
    }
    GameHarness h;
    // The Chinese setting of the first harness must not leak into this one, which starts with the
    // default again.
    EXPECT_EQ(platform::currentLanguage(), platform::kEnglish);
    h.setRandSeed(42);
    h.setDeviceSeed(9);
    std::vector<int> again;
    std::vector<unsigned> againDevice;
    for (int i = 0; i < 3; ++i) again.push_back(platform::crand());
    for (int i = 0; i < 3; ++i) againDevice.push_back(platform::deviceSeed());
    // The two runs are compared with each other, not with fixed numbers, so the test doesn't
    // depend on which values a seed yields.
    EXPECT_EQ(again, first);
    EXPECT_EQ(againDevice, firstDevice);
}

}  // namespace
