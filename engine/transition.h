// TransitionFade: asks the director to change scenes through a plain colour. The outgoing scene
// fades to the colour in the first half, the incoming scene comes out of it in the second. The
// incoming scene is entered once, when the fade starts, and counts as the running scene from then.
#pragma once

#include "engine/scene.h"

namespace engine {

class TransitionFade : public Scene {
public:
    static TransitionFade* create(float duration, Scene* scene,
                                  const Color3B& color = Color3B::BLACK);
    ~TransitionFade() override;
    Scene* getInScene() const { return inScene_; }
    float getDuration() const { return duration_; }
    const Color3B& getFadeColor() const { return color_; }

private:
    TransitionFade(float duration, Scene* scene, const Color3B& color);
    Scene* inScene_;
    float duration_;
    Color3B color_;
};

}  // namespace engine
