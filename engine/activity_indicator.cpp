#include "engine/activity_indicator.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kDegreesPerSecond = 360;
// Drawn as a wheel of this size (design points), centred on its position.
constexpr float kSize = 40;
}  // namespace

ActivityIndicator* ActivityIndicator::create() {
    auto* spinner = new ActivityIndicator();
    spinner->setAnchorPoint({0.5f, 0.5f});
    spinner->setContentSize({kSize, kSize});
    spinner->scheduleUpdate();
    spinner->autorelease();
    return spinner;
}

void ActivityIndicator::startAnimating() {
    animating_ = true;
}

void ActivityIndicator::stopAnimating() {
    animating_ = false;
}

void ActivityIndicator::update(float dt) {
    if (!animating_) return;
    setRotation(std::fmod(getRotation() + kDegreesPerSecond * dt, 360.0f));
}

}  // namespace engine
