/*
 * Builds window-sized scenes and layers, and routes input from listeners to a layer's virtual
 * hooks. Each create() constructs the object and runs an init step, then either hands the
 * creator's reference to the autorelease pool or deletes the object and returns null. The listenTo
 * methods register listeners whose lambdas call the hooks, so a subclass reacts to input by
 * overriding them.
 */
#include "engine/scene.h"

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"

namespace engine {

Scene::Scene() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
}

Scene* Scene::create() {
    auto* s = new Scene();
    if (s->init()) {
        // The count stays at 1 but now belongs to the pool, so a caller that needs the scene after
        // the next drain must see that something retains it.
        s->autorelease();
        return s;
    }
    // autorelease() has not run on this path, so deleting directly leaves no stale pointer in the
    // pool.
    delete s;
    return nullptr;
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
}

Layer* Layer::create() {
    auto* l = new Layer();
    if (l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// The listener's lambda returns this answer unchanged, so a subclass that wants to claim a touch
// must override the hook and return true.
bool Layer::onTouchBegan(Touch*, Event*) {
    return false;
}
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onKeyPressed(KeyCode, Event*) {}
void Layer::onKeyReleased(KeyCode, Event*) {}

void Layer::listenToTouchesOneByOne(bool swallow) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallow);
    // The call is virtual, so a subclass override runs. The lambda holds a plain pointer that adds
    // no reference to the layer.
    listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                          this);
}

void Layer::listenToTouchesAllAtOnce() {
    auto* listener = EventListenerTouchAllAtOnce::create();
    listener->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) {
        onTouchesBegan(t, e);
    };
    listener->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) {
        onTouchesMoved(t, e);
    };
    listener->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) {
        onTouchesEnded(t, e);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                          this);
}

void Layer::listenToKeys() {
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [this](KeyCode code, Event* e) { onKeyReleased(code, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                          this);
}

LayerColor* LayerColor::create() {
    return create(Color4B(0, 0, 0, 0));
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* l = new LayerColor();
    // Layer::init() is not run here; initWithColor() sets the size itself.
    if (l->initWithColor(color)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (l->initWithColor(color, width, height)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool LayerColor::initWithColor(const Color4B& color) {
    Size s = Director::getInstance()->getWinSize();
    return initWithColor(color, s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    setContentSize({width, height});
    // The colour is stored in two parts: (255, 0, 0, 128) becomes colour (255, 0, 0) and opacity
    // 128, which getColor4B() joins again.
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

Color4B LayerColor::getColor4B() const {
    return Color4B(getColor().r, getColor().g, getColor().b, getOpacity());
}

}  // namespace engine
