// The popups no scene opens (alert, app link, self-closing message, loading spinner, pause) on a
// scene of the test's own: what each shows, that it takes every touch while open, and that it
// frees itself once, however it closes. Then the device settings file "devicesetting.json":
// created with its defaults, read back, replaced atomically, and harmless whatever it holds.
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Management.h"
#include "core/popup_alert.h"
#include "core/popup_applink.h"
#include "core/popup_auto.h"
#include "core/popup_loading.h"
#include "core/popup_pause.h"
#include "engine/activity_indicator.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;
using Texts = std::vector<std::string>;

// The effect the shared table expects when the alert or the app link closes; the other three
// popups are expected to close silently.
constexpr const char* kPop = "snd/sfx/pop_small.wav";
// The middle of the 1024 by 768 window that the veil is checked against.
const engine::Vec2 kCentre(512, 384);

// The scene beneath: counts the touches that reach it and hears the pause popup's buttons.
class SceneLayer : public engine::Layer, public popup_pause_Delegate {
public:
    // After autorelease the caller holds no reference of its own, so the layer has to be added to
    // a scene soon after it is made, as sceneWith does.
    static SceneLayer* create() {
        auto* layer = new SceneLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // The listener is tied to this layer's place in the scene graph, so a popup drawn above it
    // gets the first chance to take a touch. Touches that get through are counted here.
    void onEnter() override {
        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<engine::Touch*>&, engine::Event*) {
            // Counts once per began event, however many fingers the event carries, so one tap adds
            // exactly one.
            ++touches;
        };
        engine::Director::getInstance()
            ->getEventDispatcher()
            ->addEventListenerWithSceneGraphPriority(listener, this);
    }
    // The three handlers write the button's name and the index they were given into one list, so a
    // test can check the order of the calls and the index together.
    void popup_pause_onClickPlay(popup_pause*, int index) override {
        heard.push_back("play " + std::to_string(index));
    }
    void popup_pause_onClickPre(popup_pause*, int index) override {
        heard.push_back("pre " + std::to_string(index));
    }
    void popup_pause_onClickNext(popup_pause*, int index) override {
        heard.push_back("next " + std::to_string(index));
    }

    int touches = 0;
    Texts heard;
};

engine::Scene* sceneWith(engine::Layer* layer) {
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

// The language is stored before the layer is made and the scene runs, so a popup opened afterwards
// finds it in place. The returned layer belongs to the running scene and is valid only as long as
// that scene is.
SceneLayer* startOn(GameHarness& run, int language = 0) {
    run.storeInt("language", language);
    SceneLayer* layer = SceneLayer::create();
    run.runScene(sceneWith(layer));
    return layer;
}

// The veil: a popup's first child, over the whole window.
engine::LayerColor* veilOf(engine::Node* popup) {
    // The popup must already have a child, because front() on an empty list is undefined. A first
    // child of another type gives null, which callers assert on before using it.
    return dynamic_cast<engine::LayerColor*>(popup->getChildren().front());
}

// Matches whole lines exactly, not parts of them. The two ends of the range come from separate
// calls, so logLines() has to return a reference to one and the same container.
int logCount(const GameHarness& run, const std::string& line) {
    return static_cast<int>(std::count(run.logLines().begin(), run.logLines().end(), line));
}

// Each test gets its own harness, so log lines and sounds are counted from nothing. The layer
// stays null until start() is called, which must come before any popup is shown.
class SparePopups : public ::testing::Test {
protected:
    void start(int language = 0) { layer = startOn(h, language); }
    int count(const std::string& line) const { return logCount(h, line); }

    GameHarness h;
    SceneLayer* layer = nullptr;
};

// ---- What every one of them shares

TEST(SparePopup, EachOpensOverTheSceneTakesEveryTouchAndFreesItselfOnceOnClose) {
    struct Row {
        const char* name;
        // Makes and shows the popup, then hands it back as a plain layer so that one loop can
        // check all five kinds.
        std::function<engine::Layer*()> open;
        engine::Color4B veil;
        // Closes the popup as its own user would.
        std::function<void(GameHarness&, engine::Layer*)> close;
        // Logged when the popup is destroyed. Counting this line shows both that it was freed and
        // that it was not freed twice, without touching the dead object.
        const char* destructorLine;
        // Compared only with the effects played after closing begins; sounds made on opening are
        // not part of it.
        Texts closeSounds;
    };
    const Row rows[] = {
        {"alert",
         [] {
             popup_alert* p = popup_alert::create();
             p->text = "Saved!";
             p->show();
             return p;
         },
         {0, 0, 0, 100},
         [](GameHarness&, engine::Layer* p) {
             // The alert has no button to tap, so its handler is called directly. The cast is
             // valid because this row's open made a popup_alert.
             static_cast<popup_alert*>(p)->popup_alert_onClickOk(nullptr);
         },
         "popup_alert::~popup_alert()",
         {kPop}},
        {"app link",
         [] {
             popup_applink* p = popup_applink::create();
             p->show();
             return p;
         },
         {0, 0, 0, 150},
         [](GameHarness& run, engine::Layer* p) {
             // Closed by a real tap, which also shows that the popup's own veil does not keep
             // touches from its close button.
             run.tapNode(static_cast<popup_applink*>(p)->closeItem);
         },
         "popup_applink::~popup_applink()",
         {kPop}},
        {"self-closing message",
         [] {
             popup_auto* p = popup_auto::create();
             p->setMesasge("Well done!");
             p->show();
             return p;
         },
         {0, 0, 0, 100},
         [](GameHarness& run, engine::Layer*) { run.advance(1.2); },
         "popup_auto::~popup_auto()",
         {}},
        {"loading",
         [] {
             // Management makes this popup and keeps the pointer, so the row fetches it from there
             // and closes it through deleteLoadingPopup().
             Management::sharedManagement()->showLoadingPopup("Loading...");
             return Management::sharedManagement()->loadingPopup;
         },
         {0, 0, 0, 150},
         [](GameHarness&, engine::Layer*) { Management::sharedManagement()->deleteLoadingPopup(); },
         "popup_loading::~popup_loading()",
         {}},
        {"pause",
         [] {
             popup_pause* p = popup_pause::create();
             p->show();
             return p;
         },
         {255, 255, 255, 100},
         [](GameHarness&, engine::Layer* p) { static_cast<popup_pause*>(p)->dismiss(); },
         "popup_pause::~popup_pause()",
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new harness for each row keeps one popup's log lines, sounds and touches out of the
        // next row's counts.
        GameHarness run;
        SceneLayer* scene = startOn(run);
        engine::Layer* popup = row.open();
        // A failed ASSERT leaves the whole test, so the rows after it are not run either.
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getParent(), run.scene());
        // The highest local order there is, so no sibling in the scene can be placed above the
        // popup by its local order.
        EXPECT_EQ(popup->getLocalZOrder(), INT_MAX);
        engine::LayerColor* veil = veilOf(popup);
        ASSERT_NE(veil, nullptr);
        EXPECT_EQ(veil->getColor4B(), row.veil);
        EXPECT_EQ(veil->getContentSize(), engine::Size(1024, 768));

        // Long enough for the opening animations to end, the slower checked one taking 0.3 s, yet
        // well short of the 1.2 s after which popup_auto closes itself.
        run.advance(0.5);
        // One tap in a corner and one in the middle, so touches are tried both at the veil's edge
        // and where a panel stands.
        run.tap(10, 10);
        run.tap(512, 384);
        EXPECT_EQ(scene->touches, 0) << "the open popup takes every touch";
        EXPECT_EQ(logCount(run, row.destructorLine), 0);

        // Marks the end of the sound record before closing, so that effectsPlayed(from) sees only
        // what closing adds.
        const std::size_t from = run.audio().size();
        // From here on the popup pointer may dangle, so the checks below use only the log, the
        // sounds and the scene. For popup_auto this waits 1.2 s on top of the 0.5 s already
        // passed, which is past its delay.
        row.close(run, popup);
        // Allows two frames for the closing and the final release to take effect.
        run.frames(2);
        EXPECT_EQ(logCount(run, row.destructorLine), 1);
        EXPECT_EQ(run.effectsPlayed(from), row.closeSounds);
        // The two taps made while the popup was open added nothing, so a count of exactly one
        // means this tap alone arrived, and that no listener of the popup outlived it.
        run.tap(10, 10);
        EXPECT_EQ(scene->touches, 1) << "closed, it lets touches through again";
    }
}

TEST_F(SparePopups, EachLeftOpenIsFreedWithItsScene) {
    start();
    popup_alert::create()->show();
    popup_applink::create()->show();
    popup_auto::create()->show();
    popup_pause::create()->show();
    Management::sharedManagement()->showLoadingPopup("");
    // None of the five is closed by hand. The new scene takes over on the next frame, and with the
    // old scene go its children, the popups.
    engine::Director::getInstance()->replaceScene(sceneWith(SceneLayer::create()));
    // One frame is enough for the switch and far too short for popup_auto's own delay, so its
    // destructor line can only come from the scene going away.
    h.frames(1);
    for (const char* line : {"popup_alert::~popup_alert()", "popup_applink::~popup_applink()",
                             "popup_auto::~popup_auto()", "popup_pause::~popup_pause()",
                             "popup_loading::~popup_loading()"})
        EXPECT_EQ(count(line), 1) << line;
}

// ---- popup_alert

TEST_F(SparePopups, AlertShowsItsTextOnThePanelAndHasNoButton) {
    start();
    popup_alert* alert = popup_alert::create();
    alert->text = "Saved!";
    alert->show();
    ASSERT_NE(alert->bg, nullptr);
    EXPECT_EQ(alert->bg->getPicturePath(), "img/popup/popup_bg.png");
    EXPECT_EQ(alert->bg->getPosition(), kCentre);
    EXPECT_EQ(alert->bg->getLocalZOrder(), 10);
    // Expected sizes and places are worked out from the panel's real size, so they hold whatever
    // the picture measures.
    const engine::Size panel = alert->bg->getContentSize();

    engine::Label* label = alert->messageLabel;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getParent(), alert->bg);
    EXPECT_EQ(label->getLocalZOrder(), 10);
    EXPECT_EQ(label->getString(), "Saved!");
    EXPECT_EQ(label->getSystemFontName(), "Arial");
    EXPECT_EQ(label->getSystemFontSize(), 45);
    // As wide as the panel and half as high. With a centred anchor and position, the text box
    // leaves a quarter of the panel's height free above and below.
    EXPECT_EQ(label->getDimensions(), engine::Size(panel.width, panel.height / 2));
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), engine::TextVAlignment::CENTER);
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getPosition(), engine::Vec2(panel.width / 2, panel.height / 2));
    EXPECT_EQ(label->getColor(), engine::Color3B(0, 0, 0));
    // Searches the whole scene. The test's own layer adds no menu items, so one found here would
    // belong to the alert.
    EXPECT_TRUE(h.findAll<engine::MenuItem>().empty());

    // Popped in over 0.3 s, then it stays.
    EXPECT_FLOAT_EQ(alert->bg->getScale(), 0.5f);
    // The panel starts at half size and must be at full size exactly when the 0.3 s are over.
    h.advance(0.3);
    EXPECT_FLOAT_EQ(alert->bg->getScale(), 1.0f);
    EXPECT_EQ(alert->bg->getOpacity(), 255);
    // Ten more seconds without input must not close it, unlike popup_auto, which is gone after 1.2
    // s.
    h.advance(10);
    EXPECT_EQ(h.find<popup_alert>(), alert);
}

// ---- popup_applink

TEST(SparePopup, AppLinkShowsThePictureOfItsNumberAndLanguage) {
    for (int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        GameHarness run;
        startOn(run, language);
        popup_applink* link = popup_applink::create();
        link->show();
        ASSERT_NE(link->bg, nullptr);
        EXPECT_EQ(link->bg->getPicturePath(), "img/popup/parents02_pop_bg.png");
        EXPECT_EQ(link->bg->getPosition(), kCentre);
        const engine::Size panel = link->bg->getContentSize();

        // The language number ends the file name: language 1 gives
        // "img/popup/parents02_pop_img00_1.png".
        const std::string picture =
            "img/popup/parents02_pop_img00_" + std::to_string(language) + ".png";
        std::vector<engine::Node*> pictures = run.findByPicture(picture);
        // Exactly one match, so the picture is neither missing nor added twice, and pictures[0]
        // can be read below.
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures[0]->getParent(), link->bg);
        EXPECT_EQ(pictures[0]->getPosition(), engine::Vec2(panel.width / 2, panel.height / 2));

        ASSERT_NE(link->closeItem, nullptr);
        EXPECT_EQ(link->closeItem->getNormalPath(), "img/popup/parents02_pop_bt01.png");
        engine::Node* menu = link->closeItem->getParent();
        EXPECT_EQ(menu->getParent(), link->bg);
        // The offsets count from the panel's top right corner, since y grows upwards: in a panel
        // of 800 by 600 the menu would stand at (730, 543). The menu carries the position, not the
        // item inside it.
        EXPECT_EQ(menu->getPosition(), engine::Vec2(panel.width - 70, panel.height - 57));
        // This is INT_MAX as a float: 2147483647 needs 31 significant bits, a float holds 24, and
        // the nearest value is 2147483648. Comparing with the integer's exact digits would be
        // misleading.
        EXPECT_EQ(menu->getGlobalZOrder(), 2147483648.0f);

        // Its pop-in is the quick one.
        run.advance(0.2);
        EXPECT_FLOAT_EQ(link->bg->getScale(), 1.0f);
    }
}

// ---- popup_auto

TEST(SparePopup, AutoClosesItselfAfterItsDelayWithOrWithoutAMessage) {
    for (bool withMessage : {true, false}) {
        SCOPED_TRACE(withMessage ? "with a message" : "without a message");
        GameHarness run;
        SceneLayer* scene = startOn(run);
        popup_auto* note = popup_auto::create();
        // Without this call the popup must build no label at all, rather than an empty one.
        if (withMessage) note->setMesasge("Well done!");
        note->show();
        ASSERT_NE(note->bg, nullptr);
        EXPECT_EQ(note->bg->getPicturePath(), "img/popup/popup_bg.png");
        const engine::Size panel = note->bg->getContentSize();
        if (withMessage) {
            engine::Label* label = note->messageLabel;
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getParent(), note->bg);
            EXPECT_EQ(label->getString(), "Well done!");
            EXPECT_EQ(label->getSystemFontName(), "Arial");
            EXPECT_EQ(label->getSystemFontSize(), 31);
            // 100 less than the panel each way and centred on it, which leaves a margin of 50 on
            // every side.
            EXPECT_EQ(label->getDimensions(), engine::Size(panel.width - 100, panel.height - 100));
            EXPECT_EQ(label->getPosition(), engine::Vec2(panel.width / 2, panel.height / 2));
            EXPECT_EQ(label->getColor(), engine::Color3B(77, 54, 9));
        } else {
            EXPECT_EQ(note->messageLabel, nullptr);
            EXPECT_TRUE(run.findAll<engine::Label>().empty());
        }

        // Tapping meanwhile neither closes it nor reaches the scene.
        run.frames(30);
        run.tap(512, 384);
        run.tap(10, 10);
        run.frames(39);
        EXPECT_EQ(logCount(run, "popup_auto::~popup_auto()"), 0) << "still open on the 71st frame";
        EXPECT_EQ(run.find<popup_auto>(), note);
        run.frames(1);
        EXPECT_EQ(logCount(run, "popup_auto::~popup_auto()"), 1)
            << "gone on the 72nd, 1.2 s after show";
        EXPECT_EQ(run.find<popup_auto>(), nullptr);
        // Both taps fell while the popup was open, so neither may have reached the layer beneath.
        EXPECT_EQ(scene->touches, 0);
        // Called without a start position, so it covers the whole run: opening, tapping and
        // closing are all silent.
        EXPECT_TRUE(run.effectsPlayed().empty());
    }
}

// ---- popup_loading and its Management operations

TEST_F(SparePopups, LoadingPopupIsShownOnceWithATurningSpinnerAndRemovedOnDelete) {
    start();
    Management* m = Management::sharedManagement();
    m->showLoadingPopup("Loading...");
    popup_loading* loading = m->loadingPopup;
    // The second request is logged like the first, hence the count of two below, but it keeps the
    // popup that is already open instead of stacking another one on it.
    m->showLoadingPopup("Loading...");
    EXPECT_EQ(m->loadingPopup, loading);
    EXPECT_EQ(h.findAll<popup_loading>().size(), 1u);
    EXPECT_EQ(count("Management::showLoadingPopup()"), 2);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->index, 1);

    // Holds a reference of its own, so the spinner can still be inspected after the popup that
    // owned it is destroyed. A plain pointer would dangle at the checks on its animation and
    // parent.
    engine::RefPtr<engine::ActivityIndicator> spinner(loading->spinner);
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->getParent(), loading);
    EXPECT_EQ(spinner->getLocalZOrder(), 100);
    EXPECT_EQ(spinner->getPosition(), kCentre);
    EXPECT_TRUE(spinner->isAnimating());
    h.advance(0.25);
    EXPECT_NE(spinner->getRotation(), 0.0f) << "it turns";
    EXPECT_TRUE(h.findAll<engine::Sprite>().empty()) << "no panel";

    // Empties the log so that the exact list below holds only what the removal itself writes.
    h.clearRecords();
    m->deleteLoadingPopup();
    // No frame runs between the call and this check, so the popup is dismissed and destroyed
    // inside deleteLoadingPopup(), in this order. The local pointer named loading must not be used
    // after that.
    EXPECT_EQ(h.logLines(), (Texts{"Management::deleteLoadingPopup()", "popup_loading::dismiss()",
                                   "popup_loading::~popup_loading()"}));
    EXPECT_EQ(m->loadingPopup, nullptr);
    // Removal has to stop the animation and detach the spinner, even though the reference held
    // here keeps it alive.
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_EQ(spinner->getParent(), nullptr);

    h.clearRecords();
    m->deleteLoadingPopup();
    EXPECT_EQ(h.logLines(), Texts{"Management::deleteLoadingPopup()"}) << "nothing to remove";
}

TEST_F(SparePopups, LoadingPopupGoneWithItsSceneIsNoLongerManagementsToRemove) {
    start();
    Management* m = Management::sharedManagement();
    m->showLoadingPopup("");
    SceneLayer* next = SceneLayer::create();
    engine::Director::getInstance()->replaceScene(sceneWith(next));
    // The scene change happens on this frame and destroys the popup without any call to
    // deleteLoadingPopup().
    h.frames(1);
    EXPECT_EQ(count("popup_loading::~popup_loading()"), 1);
    // Management's pointer must be cleared when the popup dies with its scene; if it stayed set,
    // the next delete would work on freed memory and the next show would take the popup for still
    // open.
    EXPECT_EQ(m->loadingPopup, nullptr);
    m->deleteLoadingPopup();
    EXPECT_EQ(count("popup_loading::dismiss()"), 0);

    // The next request shows a spinner on the new scene again.
    m->showLoadingPopup("");
    ASSERT_NE(m->loadingPopup, nullptr);
    EXPECT_EQ(m->loadingPopup->getParent(), h.scene());
    m->deleteLoadingPopup();
    // One destructor line from the scene change and one from this removal, which again needs no
    // frame to pass.
    EXPECT_EQ(count("popup_loading::~popup_loading()"), 2);
}

// ---- popup_pause

TEST(SparePopup, PauseButtonsReachTheDelegateWithTheIndexOrNothingWithoutOne) {
    for (bool withDelegate : {true, false}) {
        SCOPED_TRACE(withDelegate ? "with a delegate" : "without a delegate");
        GameHarness run;
        SceneLayer* scene = startOn(run, 1);
        popup_pause* pause = popup_pause::create();
        // A number set only here, so finding it in every recorded call shows that the popup passes
        // its own index on.
        pause->setIndex(4);
        pause->setMesasge("never shown");
        // The other pass leaves the delegate unset, and the same three taps must then do nothing
        // at all.
        if (withDelegate) pause->setDelegate(scene);
        pause->show();

        ASSERT_NE(pause->pausePicture, nullptr);
        EXPECT_EQ(pause->pausePicture->getPicturePath(), "img/btn/dozytale_pause_tx_1.png");
        EXPECT_EQ(pause->pausePicture->getPosition(), engine::Vec2(512, 384 + 120));
        EXPECT_TRUE(run.findAll<engine::Label>().empty());
        struct Button {
            engine::MenuItemImage* item;
            const char* picture;
            engine::Vec2 at;
        };
        // The menus stand 40 below the centre, 384 - 40 = 344, with the outer two 200 to either
        // side: 512 - 200 = 312 and 512 + 200 = 712. The order of the rows is also the order of
        // the taps, and so of the expected calls.
        const Button buttons[] = {
            {pause->playItem, "img/btn/dozytale_pause_02.png", {512, 344}},
            {pause->prevItem, "img/btn/dozytale_pause_01.png", {312, 344}},
            {pause->nextItem, "img/btn/dozytale_pause_03.png", {712, 344}},
        };
        for (const Button& b : buttons) {
            SCOPED_TRACE(b.picture);
            ASSERT_NE(b.item, nullptr);
            EXPECT_EQ(b.item->getNormalPath(), b.picture);
            EXPECT_EQ(b.item->getParent()->getPosition(), b.at);
            EXPECT_EQ(b.item->getParent()->getGlobalZOrder(), 2147483648.0f);
            run.tapNode(b.item);
        }
        // The whole list is compared, so a button that reported twice, or reported as another one,
        // would fail here.
        EXPECT_EQ(scene->heard, withDelegate ? (Texts{"play 4", "pre 4", "next 4"}) : Texts{});
        EXPECT_TRUE(run.effectsPlayed().empty()) << "its buttons play no sound";
        EXPECT_EQ(run.find<popup_pause>(), pause) << "nor do they close it";
        EXPECT_EQ(scene->touches, 0);
    }
}

// ---- The device settings file

constexpr const char* kDeviceFile = "devicesetting.json";

// Adds the slash only when it is absent, so the result matches the path in the log lines character
// by character. The data folder must not be an empty string, since back() needs a character.
std::string devicePath(const GameHarness& run) {
    std::string dir = run.dataDir();
    if (dir.back() != '/') dir += '/';
    return dir + kDeviceFile;
}

// Makes every write to a regular file fail past a few bytes, even for root, for its lifetime.
class FileSizeLimit {
public:
    // The limit applies to the whole process, not just to one file, so an object of this class
    // should live only around the write that is meant to fail.
    explicit FileSizeLimit(rlim_t bytes) {
        ok_ = getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the code under test can handle.
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit keeps its value, so the process may raise
        // the soft one again later even without special rights.
        limit.rlim_cur = bytes;
        // If the current limit could not be read, the && stops here and no new limit is set.
        ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        // The limit goes back before the handler does; the other way round, a write between the
        // two steps could still end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the limit and the handler a second time, at a moment when another
    // object may have changed them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST(DeviceSettings, MissingFileIsWrittenWithMuteOffAndVibrationOn) {
    GameHarness h;
    h.launch();
    Management* m = Management::sharedManagement();
    // Both start as the opposite of the defaults, so the checks below can pass only if
    // initDeviceData() sets them.
    m->isMute = true;
    m->isVibe = false;
    ASSERT_FALSE(h.fileExists(kDeviceFile)) << "the launch does not make it";
    h.clearRecords();
    m->initDeviceData();

    EXPECT_FALSE(m->getMute());
    EXPECT_TRUE(m->getVibe());
    // Compared byte for byte, including the three-space indent, the spaces around the colons and
    // the last newline.
    const std::string text = "{\n   \"isMute\" : false,\n   \"isVibe\" : true\n}\n";
    EXPECT_EQ(h.readFile(kDeviceFile), text);
    // The text's own line breaks are part of one log entry, so there are three entries here, not
    // one for each line of JSON.
    EXPECT_EQ(h.logLines(),
              (Texts{"Management::initDeviceData userData Not Exist",
                     "write clean data : \n " + text, "write file success: " + devicePath(h)}));
}

TEST(DeviceSettings, EveryFileShapeReadsWithoutThrowing) {
    struct Row {
        const char* content;
        bool mute;
        bool vibe;
        // True where the text does not parse or its root is not an object. That adds one line to
        // the log, and both settings then read false.
        bool unreadable;
    };
    // Numbers count by value, 1 as true and 0 as false, while a string, a list, an object or null
    // reads false. jsoncpp throws when asked for a string, list or object as a bool, so such
    // members need care. "[true, true]" and "true" are valid JSON, yet they are unreadable here
    // because they have no members.
    const Row rows[] = {
        {"{\"isMute\": false, \"isVibe\": true}", false, true, false},
        {"{\"isMute\": true, \"isVibe\": false}", true, false, false},
        // A missing member reads false: a file holding only "isMute" turns vibration off.
        {"{\"isMute\": true}", true, false, false},
        {"{}", false, false, false},
        {"{\"isMute\": 1, \"isVibe\": 0}", true, false, false},
        {"{\"isMute\": \"yes\", \"isVibe\": [true]}", false, false, false},
        {"{\"isMute\": {\"on\": true}, \"isVibe\": null}", false, false, false},
        {"[true, true]", false, false, true},
        {"true", false, false, true},
        {"not json at all", false, false, true},
        {"{\"isMute\": tr", false, false, true},
        {"", false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.content);
        GameHarness h;
        h.launch();
        h.writeFile(kDeviceFile, row.content);
        h.clearRecords();
        Management* m = Management::sharedManagement();
        m->initDeviceData();

        EXPECT_EQ(m->getMute(), row.mute);
        EXPECT_EQ(m->getVibe(), row.vibe);
        Texts expected = {"Management::initDeviceData userData Exist",
                          "Management::readDeviceData ------- S T A R T  ----------"};
        // The failure line stands between the start line and the values, which are logged even
        // when nothing could be read.
        if (row.unreadable) expected.push_back("getFilePathDevice json parse open failed");
        expected.push_back(std::string("isMute [") + (row.mute ? "1" : "0") + "]");
        expected.push_back(std::string("isVibe [") + (row.vibe ? "1" : "0") + "]");
        expected.push_back("Management::readDeviceData ------- E N D  ----------");
        // Comparing the full log also rules out an additional write or a second attempt.
        EXPECT_EQ(h.logLines(), expected);
        EXPECT_EQ(h.readFile(kDeviceFile), row.content) << "reading never rewrites the file";
    }
}

TEST(DeviceSettings, UnreadableFileIsReportedAndReadsBothOff) {
    GameHarness h;
    h.launch();
    Management* m = Management::sharedManagement();
    // No file at all, then a folder in the file's place (which a file stream would throw on).
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder" : "no file");
        // The folder is made only in the second pass and stays there for the initDeviceData()
        // check after the loop.
        if (folder) std::filesystem::create_directory(devicePath(h));
        // Set on before each pass, so that false afterwards shows the failed read changed them and
        // did not just leave them alone.
        m->isMute = true;
        m->isVibe = true;
        h.clearRecords();
        // Called directly, because initDeviceData() would write a new file when it finds none, and
        // the missing-file case would never be read.
        m->readDeviceData();
        EXPECT_EQ(h.logLines(),
                  (Texts{"Management::readDeviceData ------- S T A R T  ----------",
                         "getFilePathDevice json file open failed",
                         "getFilePathDevice json parse open failed", "isMute [0]", "isVibe [0]",
                         "Management::readDeviceData ------- E N D  ----------"}));
        EXPECT_FALSE(m->getMute());
        EXPECT_FALSE(m->getVibe());
    }
    // initDeviceData takes the folder for no file and cannot replace it.
    h.clearRecords();
    m->initDeviceData();
    EXPECT_TRUE(h.logged("Management::initDeviceData userData Not Exist"));
    EXPECT_TRUE(h.logged("can not create file " + devicePath(h)));
    EXPECT_FALSE(m->getMute());
    // The write failed, yet the defaults hold in memory: vibration goes from the false left by the
    // loop to true.
    EXPECT_TRUE(m->getVibe());
}

TEST(DeviceSettings, SavedSettingsReadBackAfterARelaunchAndASetAloneSavesNothing) {
    GameHarness h;
    h.launch();
    Management* m = Management::sharedManagement();
    m->initDeviceData();
    const std::string defaults = h.readFile(kDeviceFile);
    m->setMute(true);
    m->setVibe(false);
    EXPECT_TRUE(m->getMute());
    EXPECT_FALSE(m->getVibe());
    // The setters change only the values in memory; the file keeps its defaults until
    // saveDeviceData() is called.
    EXPECT_EQ(h.readFile(kDeviceFile), defaults);

    m->saveDeviceData();
    Json::Value saved;
    ASSERT_TRUE(Json::Reader().parse(h.readFile(kDeviceFile), saved));
    // The type is checked as well as the value, since a stored 1 would also read as true. A member
    // that is absent comes back as null and fails this check too.
    EXPECT_TRUE(saved["isMute"].isBool());
    EXPECT_TRUE(saved["isMute"].asBool());
    EXPECT_TRUE(saved["isVibe"].isBool());
    EXPECT_FALSE(saved["isVibe"].asBool());

    h.relaunch();
    // Fetched again after the relaunch, so that the checks do not rest on a pointer obtained
    // before it.
    m = Management::sharedManagement();
    m->initDeviceData();
    EXPECT_TRUE(m->getMute());
    EXPECT_FALSE(m->getVibe());
}

TEST(DeviceSettings, FailedWriteKeepsThePreviousFileWhole) {
    GameHarness h;
    h.launch();
    Management* m = Management::sharedManagement();
    m->initDeviceData();
    const std::string before = h.readFile(kDeviceFile);
    m->setMute(true);
    // The first initDeviceData() has already logged a successful write, which would spoil the
    // check below that no success is reported.
    h.clearRecords();
    {
        // The settings to be saved take 43 bytes, so a limit of 8 stops the write partway. The
        // block ends the limit before the checks, so that later writes, the test's own output
        // among them, are not cut off.
        FileSizeLimit limit(8);
        // Skipping returns from the test, and the destructor still restores what was changed.
        if (!limit.ok()) GTEST_SKIP() << "cannot limit the file size here";
        m->saveDeviceData();
    }
    EXPECT_TRUE(h.logged("can not create file " + devicePath(h)));
    EXPECT_FALSE(h.logged("write file success: " + devicePath(h)));
    EXPECT_EQ(h.readFile(kDeviceFile), before);
    // No partly written helper file may stay behind. The dot at the end of the searched name
    // matters: "devicesetting.json" itself does not contain it, while a name with something added
    // after that dot does.
    for (const auto& entry : std::filesystem::directory_iterator(h.dataDir()))
        EXPECT_EQ(entry.path().filename().string().find("devicesetting.json."), std::string::npos)
            << entry.path();
}

}  // namespace
