// Scene (the root a director runs), Layer (a full-window node that game scenes and popups derive
// from) and LayerColor (a plain coloured rectangle; it takes no touches of its own).
#pragma once

#include <vector>

#include "engine/event.h"
#include "engine/node.h"
#include "engine/particle_budget.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;

    // What the particle systems running in this scene share.
    ParticleBudget& getParticleBudget() { return particleBudget_; }
    const ParticleBudget& getParticleBudget() const { return particleBudget_; }

protected:
    Scene();

private:
    ParticleBudget particleBudget_;
};

class Layer : public Node {
public:
    static Layer* create();
    // Gives the layer the window's size. A layer that never runs it still works as a plain node.
    bool init() override;

    // Touch and key hooks that scene layers and popups bind their listeners to.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
    virtual void onKeyPressed(KeyCode keyCode, Event* event);
    virtual void onKeyReleased(KeyCode keyCode, Event* event);

    // Bind the hooks above to listeners at this layer's place on screen (active while it runs).
    void listenToTouchesOneByOne(bool swallow);
    void listenToTouchesAllAtOnce();
    void listenToKeys();

protected:
    Layer();
};

class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);
    Color4B getColor4B() const;

protected:
    LayerColor() = default;
};

}  // namespace engine
