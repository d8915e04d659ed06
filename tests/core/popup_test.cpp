// The help popup and the question popup on a scene of the test's own: what they show, what they let
// through, how the help popup freezes and thaws the game, and that every popup is freed once,
// whether it is closed or its scene goes under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/PopupPattern.h"
#include "core/popup_info.h"
#include "core/popup_message.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/transition.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;

constexpr const char* kHelpPicture = "img/barn/barn_barn_popup_0.png";
constexpr const char* kMusic = "snd/bgm/barn_bgm.mp3";
constexpr const char* kPop = "snd/sfx/pop_small.wav";

// A scene layer that asks questions the way the title page and the maps do, and counts the touches
// that reach it.
class AskingLayer : public engine::Layer, public popup_message_Delegate {
public:
    static AskingLayer* create() {
        auto* layer = new AskingLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }

    // The hook runs last, while the scene is still being entered, which lets a test act at a point
    // between two frames' worth of scene changes.
    void onEnter() override {
        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<engine::Touch*>&, engine::Event*) {
            ++touches;
        };
        engine::Director::getInstance()
            ->getEventDispatcher()
            ->addEventListenerWithSceneGraphPriority(listener, this);
        if (enterHook) enterHook();
    }

    // The index is a copy, so it can still be read after dismiss(), whereas the popup may be gone
    // by then and is not touched again. Only question 2 ends the game; the others just close.
    void popup_message_onClickOk(popup_message* popup, int index) override {
        answers.push_back("ok " + std::to_string(index));
        PopupPattern::playButtonSound();
        popup->dismiss();
        if (index == 2) engine::Director::getInstance()->end();
    }
    void popup_message_onClickCancel(popup_message* popup, int index) override {
        answers.push_back("no " + std::to_string(index));
        PopupPattern::playButtonSound();
        popup->dismiss();
    }

    int touches = 0;
    std::vector<std::string> answers;
    // Left empty by default, and then skipped on entry.
    std::function<void()> enterHook;
};

engine::Scene* sceneWith(AskingLayer* layer) {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

class PopupTest : public ::testing::Test {
protected:
    // The language is stored before any popup is made. The observer counts only changes to a
    // stopped loop, so loopStops tells how often the game froze, even if it has been thawed since.
    void start(int language = 0) {
        h.storeInt("language", language);
        layer = AskingLayer::create();
        h.runScene(sceneWith(layer));
        engine::Director::getInstance()->addLoopObserver([this](bool running) {
            if (!running) ++loopStops;
        });
    }

    // The picture and the flag are set before show(), which builds the panel from them. A
    // pauseFlag of 1 asks for the freeze after half a second, and 0 leaves the game running.
    popup_info* openHelp(int pauseFlag) {
        popup_info* popup = popup_info::create();
        popup->imagePath = kHelpPicture;
        popup->pauseFlag = pauseFlag;
        popup->show();
        return popup;
    }

    // The index is handed back to the delegate with the answer, so one delegate can tell several
    // questions apart. A null delegate is allowed.
    popup_message* ask(int index, popup_message_Delegate* delegate) {
        popup_message* popup = popup_message::create();
        popup->setIndex(index);
        popup->setMesasge("Are you sure want to exit?");
        popup->setDelegate(delegate);
        popup->show();
        return popup;
    }

    // A tap on the scene, well away from every panel.
    void tapScene() { h.tap(10, 10); }

    static unsigned long framesRun() { return engine::Director::getInstance()->getTotalFrames(); }
    static bool musicPaused() { return engine::AudioEngine::getInstance()->isMusicPaused(); }
    // Counts lines that match in full, not in part. The tests use it on destructor lines to show
    // that a popup was freed exactly once.
    int count(const std::string& line) const {
        return static_cast<int>(std::count(h.logLines().begin(), h.logLines().end(), line));
    }
    int audioOps(const std::string& op) const {
        const auto& calls = h.audio();
        return static_cast<int>(std::count_if(
            calls.begin(), calls.end(), [&](const engine::AudioCall& c) { return c.op == op; }));
    }

    // Declared first and so destroyed last, after the other members of the fixture.
    GameHarness h;
    AskingLayer* layer = nullptr;
    int loopStops = 0;
};

// ---- Help popup

TEST_F(PopupTest, HelpClosedBeforeHalfASecondNeverFreezesTheGame) {
    start();
    engine::AudioEngine::getInstance()->playBackgroundMusic(kMusic, true);
    popup_info* help = openHelp(1);
    // Released on the 29th frame, one frame before the pause would come.
    h.frames(28);
    // The popup is freed by this tap, so help must not be used afterwards.
    h.tapNode(help->closeItem);
    ASSERT_TRUE(h.logged("popup_info::~popup_info()"));
    // Runs well past the moment the pause was due, to show that the pending pause went away with
    // the popup.
    h.advance(2.0);

    EXPECT_EQ(loopStops, 0);
    EXPECT_TRUE(h.loopRunning());
    EXPECT_TRUE(h.musicPlaying());
    EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{kPop});
    // The close resumes the music even though nothing paused it.
    EXPECT_EQ(audioOps("resumeMusic"), 1);
    EXPECT_EQ(layer->touches, 0) << "the close tap belongs to the popup";
}

TEST_F(PopupTest, HelpFreezesAfterHalfASecondAndItsCloseButtonThawsTheGame) {
    start();
    engine::AudioEngine::getInstance()->playBackgroundMusic(kMusic, true);
    popup_info* help = openHelp(1);
    // At 60 frames a second half a second is 30 frames: after 29 the loop must still run, and the
    // next one stops it.
    h.frames(29);
    EXPECT_TRUE(h.loopRunning());
    h.frames(1);
    EXPECT_FALSE(h.loopRunning());
    EXPECT_EQ(loopStops, 1);
    EXPECT_TRUE(musicPaused());

    // Frozen: no frame runs, the panel stays fully popped in, and the scene gets no touch.
    unsigned long frozenAt = framesRun();
    // Time passes but the frame count stands still, so the loop is really stopped and not merely
    // reported so.
    h.advance(3.0);
    EXPECT_EQ(framesRun(), frozenAt);
    EXPECT_FLOAT_EQ(help->bg->getScale(), 1.0f);
    tapScene();
    EXPECT_EQ(layer->touches, 0);

    // Touches are still delivered while no frame runs; otherwise this button could never thaw the
    // game.
    h.tapNode(help->closeItem);
    EXPECT_TRUE(h.loopRunning());
    EXPECT_TRUE(h.musicPlaying());
    EXPECT_TRUE(h.logged("popup_info::~popup_info()"));
    // One frame runs first, to show that the count moves again, before the tap checks that the
    // scene hears touches once more.
    h.frames(1);
    EXPECT_GT(framesRun(), frozenAt);
    tapScene();
    EXPECT_EQ(layer->touches, 1);
}

TEST_F(PopupTest, HelpShowsItsPanelOverTheWindow) {
    // A wide screen: the window is 1365.33 by 768 design points.
    h.setFrameSize(1280, 720);
    start();
    popup_info* help = openHelp(0);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Scene* scene = h.scene();

    EXPECT_EQ(help->getParent(), scene);
    EXPECT_EQ(help->getLocalZOrder(), 2147483647);
    // The veil is the popup's first child, so it lies under the panel. The cast gives null if the
    // first child is anything else, which the next line catches.
    auto* veil = dynamic_cast<engine::LayerColor*>(help->getChildren().front());
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->getColor4B(), engine::Color4B(255, 255, 255, 100));
    EXPECT_EQ(veil->getContentSize(), win);

    ASSERT_NE(help->bg, nullptr);
    EXPECT_EQ(help->bg->getPicturePath(), "img/btn/barn_popup_bg.png");
    EXPECT_EQ(help->bg->getPosition(), engine::Vec2(win.width / 2, win.height / 2));
    const engine::Size panel = help->bg->getContentSize();
    std::vector<engine::Node*> pictures = h.findByPicture(kHelpPicture);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->getParent(), help->bg);
    EXPECT_EQ(pictures[0]->getLocalZOrder(), 1);
    EXPECT_EQ(pictures[0]->getPosition(), engine::Vec2(panel.width / 2, panel.height / 2));

    engine::Node* menu = help->closeItem->getParent();
    EXPECT_EQ(menu->getParent(), help->bg);
    EXPECT_EQ(menu->getLocalZOrder(), 10);
    // The largest int, 2147483647, has no exact float value and rounds to 2147483648, which is why
    // this number is one more than the local order above.
    EXPECT_EQ(menu->getGlobalZOrder(), 2147483648.0f);
    // The menu sits 30 points in from the panel's top right corner, as the origin is at the bottom
    // left.
    EXPECT_EQ(menu->getPosition(), engine::Vec2(panel.width - 30, panel.height - 30));
    EXPECT_EQ(help->closeItem->getNormalPath(), "img/btn/bt_popup_end.png");
    EXPECT_EQ(help->clipNode, nullptr) << "no animation without a clip path";

    // Pop-in: from half size and transparent to full size and opaque in 0.3 s.
    EXPECT_FLOAT_EQ(help->bg->getScale(), 0.5f);
    EXPECT_EQ(help->bg->getOpacity(), 0);
    h.advance(0.3);
    EXPECT_FLOAT_EQ(help->bg->getScale(), 1.0f);
    EXPECT_EQ(help->bg->getOpacity(), 255);
    help->dismiss();
}

// ---- Question popup

TEST_F(PopupTest, QuestionOkEndsTheGameThroughItsDelegate) {
    start();
    popup_message* question = ask(2, layer);
    // The popup only reports the press. Closing, the sound and ending the game all happen in the
    // delegate, here because the index is 2.
    h.tapNode(question->okItem);
    EXPECT_EQ(layer->answers, std::vector<std::string>{"ok 2"});
    EXPECT_TRUE(h.ended());
    EXPECT_TRUE(h.logged("popup_message::~popup_message()"));
    EXPECT_EQ(h.effectsPlayed(), std::vector<std::string>{kPop}) << "the delegate's sound only";
}

TEST_F(PopupTest, QuestionButtonsDoNothingWithoutADelegate) {
    start();
    popup_message* question = ask(2, nullptr);
    h.tapNode(question->okItem);
    h.tapNode(question->noItem);
    h.advance(1.0);
    // With nobody to call dismiss(), the question stays open after both buttons. It also keeps
    // swallowing: neither tap reached the layer.
    EXPECT_EQ(h.find<popup_message>(), question) << "the question never closes itself";
    EXPECT_TRUE(h.effectsPlayed().empty());
    EXPECT_FALSE(h.ended());
    EXPECT_EQ(layer->touches, 0);
    // Closing from code works without a delegate and frees the popup at once, with no frame in
    // between.
    question->dismiss();
    EXPECT_EQ(count("popup_message::~popup_message()"), 1);
}

TEST_F(PopupTest, NoOnTheTopOfTwoStackedQuestionsLeavesTheOther) {
    start();
    engine::AudioEngine::getInstance()->playBackgroundMusic(kMusic, true);
    popup_message* first = ask(1, layer);
    popup_message* second = ask(2, layer);
    // Both panels sit at the same spot: the tap goes to the one shown last.
    h.tapNode(second->noItem);
    EXPECT_EQ(layer->answers, std::vector<std::string>{"no 2"});
    // Only the newer question is gone. The tap must not fall through to the button of the older
    // one, which lies at the same place.
    EXPECT_EQ(h.findAll<popup_message>(), std::vector<popup_message*>{first});
    EXPECT_FALSE(h.ended());

    h.tapNode(first->noItem);
    EXPECT_EQ(layer->answers, (std::vector<std::string>{"no 2", "no 1"}));
    EXPECT_TRUE(h.findAll<popup_message>().empty());
    EXPECT_EQ(count("popup_message::~popup_message()"), 2);
    EXPECT_TRUE(h.musicPlaying());
    // Both questions kept their taps to themselves, including the tap that closed the last one.
    EXPECT_EQ(layer->touches, 0);
}

TEST_F(PopupTest, QuestionButtonPicturesFollowTheLanguage) {
    struct Row {
        int language;
        const char *okNormal, *okPressed, *noNormal, *noPressed;
    };
    const Row rows[] = {
        {0, "img/popup/popup_bt_ok01_0.png", "img/popup/popup_bt_ok02_0.png",
         "img/popup/popup_bt_no01_0.png", "img/popup/popup_bt_no02_0.png"},
        {1, "img/popup/popup_bt_ok01_1.png", "img/popup/popup_bt_ok02_1.png",
         "img/popup/popup_bt_no01_1.png", "img/popup/popup_bt_no02_1.png"},
        // Chinese: one picture for both states.
        {2, "img/popup/popup_bt_ok01_2.png", "img/popup/popup_bt_ok01_2.png",
         "img/popup/popup_bt_no01_2.png", "img/popup/popup_bt_no01_2.png"},
        {7, "img/popup/popup_bt_ok01_0.png", "img/popup/popup_bt_ok02_0.png",
         "img/popup/popup_bt_no01_0.png", "img/popup/popup_bt_no02_0.png"},
    };
    start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        // The setting changes while the game runs, and each question made afterwards has to follow
        // it. A language without pictures of its own, such as 7, gets those of language 0.
        engine::SettingsStore::getInstance()->setIntegerForKey("language", row.language);
        popup_message* question = ask(1, nullptr);
        // Waits for the 0.3 s pop-in to finish, so that the button's box has its final size and
        // place when it is measured.
        h.advance(0.3);
        // The picture seen on each button, at rest and while a finger holds it.
        auto seen = [](engine::MenuItemImage* item) {
            // Returns the first of the two pictures that is visible, so it reports what the player
            // sees and not which state the item claims. The result is empty if neither shows.
            for (engine::Sprite* s : {item->getNormalImage(), item->getSelectedImage()})
                if (s && s->isVisible()) return s->getPicturePath();
            return std::string();
        };
        for (auto [item, normal, pressed] :
             {std::tuple{question->okItem, row.okNormal, row.okPressed},
              std::tuple{question->noItem, row.noNormal, row.noPressed}}) {
            EXPECT_EQ(seen(item), normal);
            engine::Rect box = GameHarness::boxOf(item);
            h.touchDown(0, box.getMidX(), box.getMidY());
            EXPECT_EQ(seen(item), pressed);
            // Lifting the finger inside the button activates it, but with no delegate the question
            // stays open, so the second button can be tested on the same popup.
            h.touchUp(0, box.getMidX(), box.getMidY());
            EXPECT_EQ(seen(item), normal);
        }
        // Closed before the next row; otherwise the questions would pile up at the same spot.
        question->dismiss();
    }
}

TEST_F(PopupTest, QuestionTextSitsInItsBoxAboveThePanelCentre) {
    h.setFrameSize(1280, 720);
    start();
    popup_message* question = ask(2, layer);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    EXPECT_EQ(question->getParent(), h.scene());
    EXPECT_EQ(question->getLocalZOrder(), 2147483647);
    auto* veil = dynamic_cast<engine::LayerColor*>(question->getChildren().front());
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->getColor4B(), engine::Color4B(0, 0, 0, 150));
    EXPECT_EQ(veil->getContentSize(), win);

    EXPECT_EQ(question->bg->getPicturePath(), "img/popup/popup_bg.png");
    EXPECT_EQ(question->bg->getPosition(), engine::Vec2(win.width / 2, win.height / 2));
    const engine::Size panel = question->bg->getContentSize();

    engine::Label* label = question->messageLabel;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), question->bg);
    EXPECT_EQ(label->getString(), "Are you sure want to exit?");
    EXPECT_EQ(label->getSystemFontName(), "Arial");
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 35);
    // The text box is 100 points smaller than the panel each way, and its centre lies 50 points
    // above the panel's.
    EXPECT_EQ(label->getDimensions(), engine::Size(panel.width - 100, panel.height - 100));
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), engine::TextVAlignment::CENTER);
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getPosition(), engine::Vec2(panel.width / 2, panel.height / 2 + 50));
    EXPECT_EQ(label->getColor(), engine::Color3B(102, 102, 102));

    // Each button has a menu of its own, placed 150 points to the left or right of the panel's
    // middle.
    for (auto [item, x] : {std::pair{question->okItem, panel.width / 2 - 150},
                           std::pair{question->noItem, panel.width / 2 + 150}}) {
        engine::Node* menu = item->getParent();
        EXPECT_EQ(menu->getParent(), question->bg);
        EXPECT_EQ(menu->getGlobalZOrder(), 2147483648.0f);
        EXPECT_EQ(menu->getPosition(), engine::Vec2(x, 80));
    }
    EXPECT_FLOAT_EQ(question->bg->getScale(), 0.5f);
    EXPECT_EQ(question->bg->getOpacity(), 0);

    // Without a text the panel shows none.
    popup_message* silent = popup_message::create();
    // No message was set, so no label may be made, and show() has to cope with that.
    silent->show();
    EXPECT_EQ(silent->messageLabel, nullptr);
    silent->dismiss();
    question->dismiss();
}

// ---- Popups left open when their scene goes

TEST_F(PopupTest, PopupsOpenAtASceneChangeAreFreedWithTheScene) {
    start();
    openHelp(0);
    ask(2, layer);
    ask(2, layer);
    AskingLayer* next = AskingLayer::create();
    // This only asks for the change, which happens in the next frame. That is why no destructor
    // line may be in the log yet.
    engine::Director::getInstance()->replaceScene(sceneWith(next));
    EXPECT_FALSE(h.logged("popup_info::~popup_info()"));
    EXPECT_FALSE(h.logged("popup_message::~popup_message()"));

    h.frames(1);
    // Confirms that the new scene is really in place, since otherwise the counts below would say
    // nothing about a scene change.
    EXPECT_EQ(h.scene()->getChildren().front(), next);
    EXPECT_EQ(count("popup_info::~popup_info()"), 1);
    EXPECT_EQ(count("popup_message::~popup_message()"), 2);
    EXPECT_TRUE(h.loopRunning());
    EXPECT_EQ(audioOps("resumeMusic"), 0) << "a help popup that never paused leaves the music be";
}

TEST_F(PopupTest, DismissAfterThePopupLeftTheStageFreesItOnce) {
    start();
    popup_message* question = ask(2, layer);
    AskingLayer* next = AskingLayer::create();
    // The next scene enters after the popup left the stage and before its release.
    next->enterHook = [question] { question->dismiss(); };
    // In the next frame the old scene leaves the stage, the new one enters and runs the hook, and
    // only then is the old one released. The question is therefore still alive when dismiss() is
    // called on it.
    engine::Director::getInstance()->replaceScene(sceneWith(next));
    h.frames(2);
    // A count of 0 would mean the popup was leaked, and 2 that it was freed both by dismiss() and
    // with its scene.
    EXPECT_EQ(count("popup_message::~popup_message()"), 1);
}

// Written without the fixture, because each row needs a fresh harness and the fixture would share
// one between them.
TEST(PopupSceneChange, PauseDueAsTheSceneChangesNeverLeavesTheGameFrozen) {
    struct Row {
        const char* what;
        int framesBeforeChange;
        bool fade;
    };
    const Row rows[] = {
        // Asked one frame before the pause: the pause and the change fall in the same frame.
        {"plain change", 29, false},
        // The popup's scene fades out while the pause comes due.
        {"fading change", 10, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        GameHarness run;
        AskingLayer* first = AskingLayer::create();
        run.runScene(sceneWith(first));
        auto* audio = engine::AudioEngine::getInstance();
        audio->playBackgroundMusic(kMusic, true);
        popup_info* help = popup_info::create();
        help->imagePath = kHelpPicture;
        help->pauseFlag = 1;
        help->show();

        // The pause is due on frame 30. After 29 frames it meets the plain change in the next
        // frame; after 10 it comes 20 frames into the fade, which lasts 60.
        run.frames(row.framesBeforeChange);
        engine::Scene* next = sceneWith(AskingLayer::create());
        engine::Director* director = engine::Director::getInstance();
        if (row.fade)
            director->replaceScene(
                engine::TransitionFade::create(1.0f, next, engine::Color3B(255, 255, 255)));
        else
            director->replaceScene(next);
        // One and a half seconds covers the whole one second fade and leaves time for a late pause
        // to show itself.
        run.advance(1.5);

        EXPECT_TRUE(run.loopRunning());
        EXPECT_EQ(run.scene(), next);
        EXPECT_FALSE(audio->isMusicPaused());
        EXPECT_TRUE(run.logged("popup_info::~popup_info()"));
        // Counting five real frames shows that the loop is turning, beyond what loopRunning()
        // reports.
        unsigned long before = director->getTotalFrames();
        run.frames(5);
        EXPECT_EQ(director->getTotalFrames(), before + 5);
    }
}

}  // namespace
