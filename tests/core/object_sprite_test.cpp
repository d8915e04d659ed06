// The object sprite pattern, through a small object class built on it the way the game's classes
// are: what the two initialisers make, where an object answers touches at every scale, how
// touches pass between objects and the scene, the last-sound rule and the barn gate.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "barn/barn_common.h"
#include "barn/barn_main.h"
#include "core/ObjectSprite.h"
#include "engine/action.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/sprite.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;
using Journal = std::vector<std::string>;

// The separator depends on whether anything has been collected yet, so there is no leading or
// trailing space: {"A:began", "A:ended"} becomes "A:began A:ended". An empty journal gives an
// empty string.
std::string joined(const Journal& journal) {
    std::string out;
    for (const std::string& entry : journal) out += (out.empty() ? "" : " ") + entry;
    return out;
}

// A test object: an object class of the game in miniature, whose handlers write to a journal.
class critter : public engine::Sprite {
public:
    static critter* gameWithName(const char* path) { return ObjectSprite::factory<critter>(path); }
    static critter* gameWithName(const char* path, int width, int height) {
        return ObjectSprite::factory<critter>(path, width, height);
    }

    // This variant leaves bodyClip null, which is how a picture object differs from an animation
    // object in the tests below.
    bool createWithName(const char* path) {
        ObjectSprite::initPicture(this, path);
        return true;
    }
    // Keeps the clip that initAnimation returns, so a test can check the clip's parent, position
    // and opacity apart from the box's own.
    bool createWithName(const char* path, int width, int height) {
        bodyClip = ObjectSprite::initAnimation(this, path, width, height);
        return true;
    }

    // The listener is registered with the value swallows has at this moment, so a test must set
    // that field before the object is added to a running scene. visibleSize is also filled here
    // and stays empty until the first entry.
    void onEnter() override {
        engine::Sprite::onEnter();
        ObjectSprite::listenTouches(this, swallows);
        visibleSize = ObjectSprite::visibleSize();
    }
    // Actions and timers are stopped by the object itself, so they end even when it is removed
    // with the clean-up argument false.
    void onExit() override {
        ObjectSprite::stopActionsAndTimers(this);
        engine::Sprite::onExit();
    }
    void update(float) override { ++updates; }

    engine::Rect getRect() { return ObjectSprite::getRect(this); }
    bool containsTouchLocation(engine::Touch* touch) {
        return ObjectSprite::containsTouchLocation(this, touch);
    }

    // The barn gate is asked before the box, and both refusals write the same word, so a journal
    // alone cannot tell them apart. Returning false gives the touch up: no moved or ended follows
    // for this object. Returning true claims it until it is lifted or cancelled.
    bool onTouchBegan(engine::Touch* touch, engine::Event*) {
        if (barnObject && !barn_common::missionStarted()) return note("refused"), false;
        if (!containsTouchLocation(touch)) return note("refused"), false;
        note("began");
        // An empty sound keeps the object silent. Otherwise soundId carries the id of the last
        // effect from one touch to the next, which is what lets a new touch stop the sound of the
        // one before.
        if (!sound.empty()) ObjectSprite::playCuttingLast(soundId, sound);
        return true;
    }
    void onTouchMoved(engine::Touch* touch, engine::Event*) {
        note("moved");
        if (follows) setPosition(touch->getLocation());
    }
    // The position is not checked again, so a claimed touch is noted as ended even when the finger
    // has left the box.
    void onTouchEnded(engine::Touch*, engine::Event*) { note("ended"); }

    engine::Size visibleSize;
    // Stays 0 until a sound has been played, so the first touch that plays one asks to stop effect
    // 0.
    unsigned soundId = 0;
    engine::ClipNode* bodyClip = nullptr;

    // What the test sets, as a class's Part would fix it.
    std::string name;
    // With no journal set, note() does nothing; the variant tests rely on this, as they never set
    // one.
    Journal* journal = nullptr;
    // Read once per entry, in onEnter. Changing it while the object is on the stage does not alter
    // the listener already registered.
    bool swallows = true;
    bool barnObject = false;
    bool follows = false;
    std::string sound;
    int updates = 0;

private:
    void note(const char* what) {
        if (journal) journal->push_back(name + ":" + what);
    }
};

// The scene's own layer, which hears what no swallowing object took.
class SceneLayer : public engine::Layer {
public:
    // The journal pointer is stored before the layer can enter a scene, because the touch callback
    // uses it without a null check. The layer comes back autoreleased, so the scene it is added to
    // has to keep it alive.
    static SceneLayer* create(Journal* journal) {
        auto* layer = new SceneLayer();
        layer->journal_ = journal;
        layer->init();
        layer->autorelease();
        return layer;
    }
    // Only beginnings are recorded, so a journal never shows the layer's moves or ends. The
    // listener takes its priority from the layer's place in the scene graph, and the objects, as
    // children drawn above the layer, are asked first.
    void onEnter() override {
        auto* listener = engine::EventListenerTouchAllAtOnce::create();
        listener->onTouchesBegan = [this](const std::vector<engine::Touch*>&, engine::Event*) {
            journal_->push_back("layer:began");
        };
        engine::Director::getInstance()
            ->getEventDispatcher()
            ->addEventListenerWithSceneGraphPriority(listener, this);
    }

private:
    Journal* journal_ = nullptr;
};

// A running scene with the layer on it; objects are added to the layer in drawing order.
class Stage {
public:
    // The layer is attached before the scene runs, so its listener is in place before a test adds
    // objects or sends touches. It writes straight into this Stage's journal, which therefore has
    // to stay at the same address while touches are sent.
    explicit Stage(GameHarness& h) : h(h) {
        engine::Scene* scene = engine::Scene::create();
        layer = SceneLayer::create(&journal);
        scene->addChild(layer);
        h.runScene(scene);
    }

    // A 100 x 80 animation-variant object at (x, y).
    critter* add(const std::string& name, float x, float y, bool swallows = true) {
        // The anchor is the middle of the box, so at scale 1 the object covers x - 50 to x + 50
        // and y - 40 to y + 40. At (500, 400) that is 450 to 550 by 360 to 440, the numbers behind
        // the table below.
        critter* c = critter::gameWithName("lwf/test/critter.lwf", 100, 80);
        c->name = name;
        c->journal = &journal;
        c->swallows = swallows;
        c->setPosition(x, y);
        // Comes after the fields are set, since entering the running scene is what reads swallows.
        // Of two overlapping objects, the one added later is drawn above and asked first.
        layer->addChild(c);
        objects[name] = c;
        return c;
    }
    // Looking up a name that was never added stores and returns a null pointer, so use only names
    // passed to add().
    critter* operator[](const std::string& name) { return objects[name]; }

    GameHarness& h;
    SceneLayer* layer = nullptr;
    Journal journal;
    std::map<std::string, critter*> objects;
};

// One row of the table. setUp adds the objects, one frame runs, act sends the touches, and the
// joined journal must then equal the expected text exactly, order included. The optional check
// looks at state the journal does not show.
struct TouchCase {
    const char* what;
    std::function<void(Stage&)> setUp;
    std::function<void(Stage&)> act;
    const char* journal;
    std::function<void(Stage&)> check = nullptr;
};

const TouchCase kTouchCases[] = {
    {"a touch on the edge of the box at scale 1 hits", [](Stage& s) { s.add("A", 500, 400); },
     [](Stage& s) {
         // The first two taps are opposite corners of the box, 450 to 550 by 360 to 440, so edges
         // count as inside. The third is half a point beyond the right edge and goes on to the
         // layer.
         s.h.tap(550, 440);
         s.h.tap(450, 360);
         s.h.tap(550.5f, 400);
     },
     "A:began A:ended A:began A:ended A:refused layer:began"},
    {"at scale 1.3 an object answers up to 1.69 half-widths away",
     [](Stage& s) { s.add("A", 500, 400)->setScale(1.3f); },
     [](Stage& s) {
         // The scale counts twice: 1.3 x 1.3 = 1.69, so the reach is 50 x 1.69 = 84.5 sideways and
         // 40 x 1.69 = 67.6 upwards. Offsets of 84 and 67 hit, and 85.5 misses.
         s.h.tap(584, 400);
         s.h.tap(500, 467);
         s.h.tap(585.5f, 400);
     },
     "A:began A:ended A:began A:ended A:refused layer:began"},
    {"an object at scale 0 is never hit, not even at its position",
     [](Stage& s) { s.add("A", 500, 400)->setScale(0); }, [](Stage& s) { s.h.tap(500, 400); },
     "A:refused layer:began"},
    {"a mirrored object is hit like an unmirrored one",
     [](Stage& s) { s.add("A", 500, 400)->setScaleX(-1); },
     [](Stage& s) {
         // A scale of -1 must still give the box 450 to 550. The taps lie 45 to the left, then 45
         // right and 35 up, both inside, and the last lies 51 to the right, just outside.
         s.h.tap(455, 400);
         s.h.tap(545, 435);
         s.h.tap(551, 400);
     },
     "A:began A:ended A:began A:ended A:refused layer:began"},
    {"a touch that begins beside an object and slides over it gives it nothing",
     [](Stage& s) { s.add("A", 500, 400); }, [](Stage& s) { s.h.drag(300, 400, 500, 400, 4); },
     "A:refused layer:began"},
    {"a touch that begins on one object and is dragged over another stays with the first",
     [](Stage& s) {
         // B is added last, so it is asked first and refuses the touch at x = 300, its box
         // starting at 550. A then claims it and hears all three moves and the end, although the
         // finger finishes 300 points away over B.
         s.add("A", 300, 400);
         s.add("B", 600, 400);
     },
     [](Stage& s) { s.h.drag(300, 400, 600, 400, 3); },
     "B:refused A:began A:moved A:moved A:moved A:ended"},
    {"a tap on a non-swallowing object over a swallowing one reaches both, the top first",
     [](Stage& s) {
         // The lower object swallows, so the layer hears nothing, while the upper one does not, so
         // the touch passes down to the lower.
         s.add("under", 500, 400, true);
         s.add("over", 500, 400, false);
     },
     [](Stage& s) { s.h.tap(500, 400); }, "over:began under:began over:ended under:ended"},
    {"a tap on a swallowing object over others reaches only it",
     [](Stage& s) {
         // The upper object's swallowing decides the outcome; the lower one is not even asked, so
         // it has no "refused" entry either.
         s.add("under", 500, 400, false);
         s.add("over", 500, 400, true);
     },
     [](Stage& s) { s.h.tap(500, 400); }, "over:began over:ended"},
    {"a non-swallowing object lets its touch go on to the scene",
     [](Stage& s) { s.add("A", 500, 400, false); }, [](Stage& s) { s.h.tap(500, 400); },
     "A:began layer:began A:ended"},
    {"a cancelled touch calls nothing more; the dragged object stays where it was moved",
     [](Stage& s) { s.add("A", 500, 400)->follows = true; },
     [](Stage& s) {
         // One frame runs after each step, so the move has been handled before the cancel arrives.
         // The critter has no handler for cancelling, and nothing puts the dragged object back at
         // (500, 400).
         s.h.touchDown(0, 500, 400);
         s.h.frames(1);
         s.h.touchMove(0, 520, 410);
         s.h.frames(1);
         s.h.touchCancel(0);
         s.h.frames(1);
     },
     "A:began A:moved", [](Stage& s) { EXPECT_EQ(s["A"]->getPosition(), engine::Vec2(520, 410)); }},
    {"an object that enters again after a removal without clean-up answers once",
     // Not swallowing, so a second listener would be heard too.
     [](Stage& s) { s.add("A", 500, 400, false); },
     [](Stage& s) {
         // The object has no parent between the removal and the second addChild, so this reference
         // keeps it alive. Entering again runs onEnter and its listener registration a second
         // time; a listener left from the first entry would add another "A:began".
         engine::RefPtr<critter> keep(s["A"]);
         s["A"]->removeFromParentAndCleanup(false);
         s.layer->addChild(s["A"]);
         s.h.tap(500, 400);
     },
     "A:began layer:began A:ended"},
};

TEST(ObjectSpriteTouches, EdgeCases) {
    // Each row gets a harness and a stage of its own, so no object, listener or journal entry
    // carries over to the next. The comparison does not abort, so one failing row does not hide
    // the others.
    for (const TouchCase& c : kTouchCases) {
        SCOPED_TRACE(c.what);
        GameHarness h;
        Stage stage(h);
        c.setUp(stage);
        h.frames(1);
        c.act(stage);
        EXPECT_EQ(joined(stage.journal), c.journal);
        if (c.check) c.check(stage);
    }
}

TEST(ObjectSpriteTouches, AQuickSecondTapCutsTheFirstSound) {
    GameHarness h;
    Stage stage(h);
    // Setting the sound after the object has entered is fine, because it is read at each touch and
    // not on entry.
    stage.add("rooster", 500, 400)->sound = "snd/animal/rooster.mp3";
    h.frames(1);
    h.tap(500, 400);
    h.tap(500, 400);

    std::vector<std::string> calls;
    // Turns each call into one line, with the path included only for playEffect. The whole
    // sequence can then be compared at once, which also fixes the order: the stop has to come
    // before the new play.
    for (const engine::AudioCall& call : h.audio())
        calls.push_back(call.op + " " + (call.op == "playEffect" ? call.path + " " : "") +
                        std::to_string(call.id));
    // Nothing to stop before the first crow; the second stops the first.
    const std::vector<std::string> expected = {
        "stopEffect 0", "playEffect snd/animal/rooster.mp3 1", "stopEffect 1",
        "playEffect snd/animal/rooster.mp3 2"};
    EXPECT_EQ(calls, expected);
    // The object must now hold the second effect's id, ready for a third tap to stop.
    EXPECT_EQ(stage["rooster"]->soundId, 2u);
}

TEST(ObjectSpriteTouches, BarnObjectsWaitForTheFirstMission) {
    GameHarness h;
    engine::Scene* scene = engine::Scene::create();
    h.runScene(scene);
    barn_main* barn = barn_main::create();
    ASSERT_NE(barn, nullptr);
    scene->addChild(barn);
    Journal journal;
    // Built by hand rather than through Stage, since its parent must be the barn. No recording
    // layer exists here, so the journal holds the pig's entries alone.
    critter* pig = critter::gameWithName("lwf/test/critter.lwf", 100, 80);
    pig->name = "pig";
    pig->journal = &journal;
    pig->barnObject = true;
    pig->setPosition(500, 400);
    barn->addChild(pig, 1000);
    h.frames(1);

    // The flag is consulted at every touch: the same object at the same spot refuses the first tap
    // and takes the second, with nothing re-created or re-entered in between.
    barn->missionStarted = false;
    h.tap(500, 400);
    barn->missionStarted = true;
    h.tap(500, 400);
    EXPECT_EQ(joined(journal), "pig:refused pig:began pig:ended");
}

TEST(ObjectSpriteTouches, BarnObjectsRefuseEveryTouchWithoutABarn) {
    GameHarness h;
    Stage stage(h);
    // With no barn on the stage the gate counts as closed, even though the tap hits the middle of
    // the box. The refused touch is not swallowed and goes on to the layer.
    stage.add("egg", 500, 400)->barnObject = true;
    h.frames(1);
    h.tap(500, 400);
    EXPECT_EQ(joined(stage.journal), "egg:refused layer:began");
}

TEST(ObjectSpriteVariants, AnimationObjectIsAnInvisibleBoxCarryingItsClip) {
    GameHarness h;
    Stage stage(h);
    // Made directly through the factory so that it can be examined before it enters a scene, which
    // Stage::add would not allow. The size 120 x 90 differs from the one Stage uses.
    critter* c = critter::gameWithName("lwf/test/critter.lwf", 120, 90);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(engine::AutoreleasePool::contains(c))
        << "the factory hands back an autoreleased object";
    EXPECT_EQ(c->getPicturePath(), "img/dummy/blank.png");
    // The box is invisible but the clip below must keep opacity 255, so the parent's transparency
    // must not reach the child.
    EXPECT_EQ(c->getOpacity(), 0);
    EXPECT_EQ(c->getContentSize(), engine::Size(120, 90));
    EXPECT_EQ(c->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    ASSERT_NE(c->bodyClip, nullptr);
    EXPECT_EQ(c->bodyClip->getParent(), c);
    EXPECT_EQ(c->bodyClip->getFile(), "lwf/test/critter.lwf");
    EXPECT_EQ(c->bodyClip->getPosition(), engine::Vec2(0, 90)) << "the box's top-left corner";
    EXPECT_EQ(c->bodyClip->getOpacity(), 255);
    EXPECT_EQ(c->visibleSize, engine::Size()) << "cached only on entry";

    stage.layer->addChild(c);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    EXPECT_EQ(c->visibleSize, visible);
    h.frames(3);
    EXPECT_EQ(c->updates, 3);

    // Leaving the stage stops its actions and its update.
    engine::RefPtr<critter> keep(c);
    // A five second action is still unfinished when the object leaves. Since the removal asks for
    // no clean-up, the checks below pass only because the object's own onExit stops actions and
    // update.
    c->runAction(engine::DelayTime::create(5));
    c->removeFromParentAndCleanup(false);
    EXPECT_EQ(c->getNumberOfRunningActions(), 0);
    EXPECT_FALSE(engine::Director::getInstance()->getScheduler()->isUpdateScheduled(c));
}

TEST(ObjectSpriteVariants, PictureObjectTakesThePictureSize) {
    GameHarness h;
    Stage stage(h);
    critter* c = critter::gameWithName("img/btn/bt_popup_end.png");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getPicturePath(), "img/btn/bt_popup_end.png");
    EXPECT_EQ(c->getContentSize(), engine::Size(80, 80));
    EXPECT_EQ(c->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_EQ(c->bodyClip, nullptr);
    // The factor 1.5 is applied only once in the rectangle: 80 x 1.5 = 120 a side, and its origin
    // lies half of that, 60, left of and below the centre.
    EXPECT_EQ(c->getRect().size, engine::Size(80, 80));
    c->setScale(1.5f);
    EXPECT_EQ(c->getRect().origin, engine::Vec2(-60, -60));
    EXPECT_EQ(c->getRect().size, engine::Size(120, 120));
}

}  // namespace
