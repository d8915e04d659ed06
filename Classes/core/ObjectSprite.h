// ObjectSprite: the members every touchable object class repeats (animals, props, tools, flakes,
// cards, ornaments, targets), as functions each class calls from its own members. The classes
// derive straight from engine::Sprite and keep their own factory, createWithName, hit test,
// handlers, onEnter and onExit; these only hold the shared steps.
#pragma once

#include <string>
#include <utility>

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/geometry.h"

namespace engine {
class ClipNode;
class Node;
class Sprite;
class Touch;
}  // namespace engine

namespace ObjectSprite {

// The static factory over createWithName: construct, initialise, autorelease; null (and the object
// destroyed) when createWithName returns false. T's constructor must be reachable from here.
template <class T, class... Args>
T* factory(Args&&... args) {
    T* object = new T();
    if (object->createWithName(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// Picture variant: the sprite shows `path` at the picture's size, anchored at its centre.
void initPicture(engine::Sprite* object, const std::string& path);

// Animation variant: an invisible "img/dummy/blank.png" stretched to a width by height touch box
// centred on the object, carrying a clip of `path` whose stage starts at the box's top-left corner,
// and the object's update scheduled every frame. Returns the clip (the class's bodyClip); the
// creator starts its first label.
engine::ClipNode* initAnimation(engine::Sprite* object, const std::string& path, int width,
                                int height);

// The hit box: the object's bounding-box size in its parent, centred on the anchor. As the point it
// is tested against is unscaled, an object at scale s answers within s * s of its half-size (scale
// 0: never), and a mirrored object like an unmirrored one.
engine::Rect getRect(const engine::Node* object);
bool containsTouchLocation(const engine::Node* object, const engine::Touch* touch);

// Registers the object's one-by-one listener at scene-graph priority, bound to its onTouchBegan,
// onTouchMoved and onTouchEnded (a cancelled touch calls nothing). Called from onEnter after the
// base; an object entering again after a removal without clean-up keeps a single listener.
template <class T>
void listenTouches(T* object, bool swallow) {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->removeEventListenersForTarget(object);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallow);
    listener->onTouchBegan = [object](engine::Touch* t, engine::Event* e) {
        return object->onTouchBegan(t, e);
    };
    listener->onTouchMoved = [object](engine::Touch* t, engine::Event* e) {
        object->onTouchMoved(t, e);
    };
    listener->onTouchEnded = [object](engine::Touch* t, engine::Event* e) {
        object->onTouchEnded(t, e);
    };
    dispatcher->addEventListenerWithSceneGraphPriority(listener, object);
}

// What onEnter caches as visibleSize.
engine::Size visibleSize();

// onExit's own work, before the base onExit: the object's actions and timers stop.
void stopActionsAndTimers(engine::Node* object);

// The last-sound rule: stops the effect in soundId (0: none), plays `path` once (pitch 1, pan 0,
// gain 1) and keeps its id in soundId, so a quick second tap cuts the first sound short.
void playCuttingLast(unsigned& soundId, const std::string& path);

}  // namespace ObjectSprite
