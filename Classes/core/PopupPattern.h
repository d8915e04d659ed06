// PopupPattern: the pieces every popup class repeats (creation without autorelease, the swallowing
// listener, button menus above everything, the panel's pop-in, attaching to the scene, and the one
// release of the creation reference), so that each popup keeps its own members and reads simply.
#pragma once

#include <climits>
#include <string>

#include "engine/geometry.h"

namespace engine {
class Layer;
class Menu;
class MenuItem;
class Node;
class Scene;
}  // namespace engine

namespace PopupPattern {

// Above everything a scene holds; stacked popups of this z draw and take touches in adding order.
constexpr int kZOrder = INT_MAX;
// The global z of popup button menus: drawn, and offered touches, before anything else on screen.
constexpr float kButtonGlobalZOrder = 2147483648.0f;
// The tap sound of popup buttons.
constexpr const char* kButtonSound = "snd/sfx/pop_small.wav";

// Plain allocation, the constructor, then init(); the result keeps its creation reference and is
// not autoreleased. Null (and the object destroyed) when init() fails.
template <class P>
P* create() {
    P* popup = new P();
    if (popup->init()) return popup;
    delete popup;
    return nullptr;
}

// Registers on the popup a one-by-one listener that swallows, bound to the popup's own touch hooks.
// Registered in init, it starts answering once the popup is on stage.
void listenSwallowing(engine::Layer* popup);

// A menu holding one item at `position`, with the popup buttons' global z-order.
engine::Menu* buttonMenu(engine::MenuItem* item, const engine::Vec2& position);

// The panel pops in: scale 0.5 and opacity 0, then a back-out scale to 1.0 and a fade in, together,
// over `seconds`. Only the panel's own opacity fades; its children are drawn fully from the start.
void popIn(engine::Node* panel, float seconds);

// The last step of every show(): the popup goes on the remembered scene above everything.
void attach(engine::Layer* popup, engine::Scene* scene);

// Plays the popup button sound once (effect channel, pitch 1, pan 0, gain 1).
void playButtonSound();

// The popup's creation reference, given up exactly once: by dismiss(), or, when the popup leaves
// the stage without it (its scene was replaced under it), when the current main-loop iteration
// ends.
class CreationReference {
public:
    // The pattern's dismiss: every child removed with clean-up, the popup removed from its parent
    // with clean-up, then the creation reference dropped. The popup may be gone on return.
    void dismiss(engine::Layer* popup);
    // For the popup's onExit: true when it is leaving the stage without dismiss(); its creation
    // reference then goes to the autorelease pool, so it dies with its scene instead of leaking.
    bool abandonOnExit(engine::Layer* popup);

private:
    bool givenUp_ = false;
};

}  // namespace PopupPattern
