// Touch tests on a bare engine: a scene holding one layer with an all-at-once listener, boxes that
// test their own rectangle as the game's objects do, popups made the way the game makes them, and
// helpers that inject touches and keys straight into the event dispatcher.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine_fixture.h"

namespace engine_test {

inline std::string joined(const Journal& journal) {
    std::string out;
    for (const auto& entry : journal) out += (out.empty() ? "" : " ") + entry;
    return out;
}

// A 200 x 200 object, centred on its position, with a one-by-one listener registered on entry.
// Its journal says "name:began" for a claim and "name:asked" for a refusal.
class Box : public engine::Node {
public:
    enum class Claim { Inside, Always, Never };

    static Box* create(const std::string& name, Journal* journal, Claim claim = Claim::Inside,
                       bool swallow = true, bool* destroyed = nullptr) {
        auto* b = new Box(name, journal, claim, swallow, destroyed);
        b->autorelease();
        return b;
    }
    ~Box() override {
        if (destroyed_) *destroyed_ = true;
    }

    // Extra work after the journal entry; beganHook's result replaces the claim rule when set.
    std::function<bool(Box*, engine::Touch*)> beganHook;
    std::function<void(Box*, engine::Touch*)> endedHook;

    bool contains(const engine::Touch* t) const {
        const engine::Size& s = getContentSize();
        return engine::Rect(0, 0, s.width, s.height).containsPoint(convertTouchToNodeSpace(t));
    }

    void onEnter() override {
        auto* l = engine::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow_);
        l->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            bool claim = claim_ == Claim::Always || (claim_ == Claim::Inside && contains(t));
            note(claim ? "began" : "asked");
            if (beganHook) return beganHook(this, t);
            return claim;
        };
        l->onTouchMoved = [this](engine::Touch*, engine::Event*) { note("moved"); };
        l->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
            note("ended");
            if (endedHook) endedHook(this, t);
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, this);
    }

    void note(const std::string& what) {
        if (journal_) journal_->push_back(name_ + ":" + what);
    }

private:
    Box(std::string name, Journal* journal, Claim claim, bool swallow, bool* destroyed)
        : name_(std::move(name)),
          journal_(journal),
          claim_(claim),
          swallow_(swallow),
          destroyed_(destroyed) {
        setAnchorPoint({0.5f, 0.5f});
        setContentSize({200, 200});
    }
    static engine::Director* director() { return engine::Director::getInstance(); }
    std::string name_;
    Journal* journal_;
    Claim claim_;
    bool swallow_;
    bool* destroyed_;
};

// A popup as the game builds one: constructed with new, never autoreleased, no base layer init,
// released by its own dismiss().
class Popup : public engine::Layer {
public:
    static Popup* create(const std::string& name, Journal* journal, bool* destroyed = nullptr) {
        return new Popup(name, journal, destroyed);
    }
    ~Popup() override {
        if (destroyed_) *destroyed_ = true;
    }
    // A swallowing listener registered before entry, as popups do in init.
    void listen(std::function<bool(Popup*)> began) {
        auto* l = engine::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [this, began](engine::Touch*, engine::Event*) {
            note("began");
            return began(this);
        };
        l->onTouchEnded = [this](engine::Touch*, engine::Event*) { note("ended"); };
        engine::Director::getInstance()
            ->getEventDispatcher()
            ->addEventListenerWithSceneGraphPriority(l, this);
    }
    void dismiss() {
        removeAllChildrenWithCleanup(true);
        removeFromParentAndCleanup(true);
        release();
    }
    void note(const std::string& what) {
        if (journal_) journal_->push_back(name_ + ":" + what);
    }

private:
    Popup(std::string name, Journal* journal, bool* destroyed)
        : name_(std::move(name)), journal_(journal), destroyed_(destroyed) {}
    std::string name_;
    Journal* journal_;
    bool* destroyed_;
};

// A scene layer whose all-at-once listener notes how many touches each call carried.
class TouchLayer : public engine::Layer {
public:
    static TouchLayer* create(Journal* journal) {
        auto* l = new TouchLayer(journal);
        l->init();
        l->autorelease();
        return l;
    }
    void onEnter() override {
        auto* l = engine::EventListenerTouchAllAtOnce::create();
        auto note = [this](const char* phase) {
            return [this, phase](const std::vector<engine::Touch*>& touches, engine::Event*) {
                journal_->push_back(std::string("layer:") + phase + "(" +
                                    std::to_string(touches.size()) + ")");
            };
        };
        l->onTouchesBegan = note("began");
        l->onTouchesMoved = note("moved");
        l->onTouchesEnded = note("ended");
        engine::Director::getInstance()
            ->getEventDispatcher()
            ->addEventListenerWithSceneGraphPriority(l, this);
    }

private:
    explicit TouchLayer(Journal* journal) : journal_(journal) {}
    Journal* journal_;
};

// A 100 x 100 button picture.
constexpr const char* kButton = "test/button.png";

class TouchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Assets::instance().registerPictureSize(kButton, {100, 100});
        scene = runScene();
        layer = TouchLayer::create(&journal);
        scene->addChild(layer);
    }

    void send(engine::TouchPhase phase, int id, float x, float y) {
        director()->getEventDispatcher()->dispatchTouches(phase, {{id, {x, y}}});
    }
    void down(float x, float y, int id = 0) { send(engine::TouchPhase::Began, id, x, y); }
    void move(float x, float y, int id = 0) { send(engine::TouchPhase::Moved, id, x, y); }
    void up(float x, float y, int id = 0) { send(engine::TouchPhase::Ended, id, x, y); }
    void tap(float x, float y, int id = 0) {
        down(x, y, id);
        up(x, y, id);
    }
    // Down at the first point, a move to each further point, up at the last.
    void drag(const std::vector<engine::Vec2>& path, int id = 0) {
        down(path.front().x, path.front().y, id);
        for (std::size_t i = 1; i < path.size(); ++i) move(path[i].x, path[i].y, id);
        up(path.back().x, path.back().y, id);
    }
    void releaseKey(engine::KeyCode code) {
        director()->getEventDispatcher()->dispatchKey(code, true);
    }

    Box* addBox(engine::Node* parent, const std::string& name, float x, float y, int z = 0,
                Box::Claim claim = Box::Claim::Inside, bool swallow = true) {
        Box* b = Box::create(name, &journal, claim, swallow);
        b->setPosition(x, y);
        parent->addChild(b, z);
        return b;
    }

    Journal journal;
    engine::Scene* scene = nullptr;
    TouchLayer* layer = nullptr;
};

}  // namespace engine_test
