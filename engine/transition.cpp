/*
 * Wraps the incoming scene with a duration and a colour, holding a reference to that scene from
 * construction to destruction; a null scene is accepted.
 */
#include "engine/transition.h"

namespace engine {

TransitionFade::TransitionFade(float duration, Scene* scene, const Color3B& color)
    : inScene_(scene), duration_(duration), color_(color) {
    if (inScene_) inScene_->retain();
}

TransitionFade::~TransitionFade() {
    if (inScene_) inScene_->release();
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new TransitionFade(duration, scene, color);
    t->init();
    t->autorelease();
    return t;
}

}  // namespace engine
