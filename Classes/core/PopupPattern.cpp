#include "core/PopupPattern.h"

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/menu.h"
#include "engine/scene.h"

namespace PopupPattern {

void listenSwallowing(engine::Layer* popup) {
    popup->listenToTouchesOneByOne(true);
}

engine::Menu* buttonMenu(engine::MenuItem* item, const engine::Vec2& position) {
    engine::Menu* menu = engine::Menu::create(item);
    menu->setGlobalZOrder(kButtonGlobalZOrder);
    menu->setPosition(position);
    return menu;
}

void popIn(engine::Node* panel, float seconds) {
    panel->setScale(0.5f);
    panel->setOpacity(0);
    panel->runAction(
        engine::Spawn::create(engine::EaseBackOut::create(engine::ScaleTo::create(seconds, 1.0f)),
                              engine::FadeIn::create(seconds)));
}

void attach(engine::Layer* popup, engine::Scene* scene) {
    if (scene) scene->addChild(popup, kZOrder);
}

void playButtonSound() {
    engine::AudioEngine::getInstance()->playEffect(kButtonSound, false, 1.0f, 0.0f, 1.0f);
}

void CreationReference::dismiss(engine::Layer* popup) {
    // Marked first: the removal below runs the popup's onExit, which must not give it up again.
    bool release = !givenUp_;
    givenUp_ = true;
    popup->removeAllChildrenWithCleanup(true);
    popup->removeFromParentAndCleanup(true);
    if (release) popup->release();
}

bool CreationReference::abandonOnExit(engine::Layer* popup) {
    if (givenUp_) return false;
    givenUp_ = true;
    // Not released here: the scene walk that runs this exit still holds the popup.
    popup->autorelease();
    return true;
}

}  // namespace PopupPattern
