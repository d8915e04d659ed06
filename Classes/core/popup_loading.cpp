#include "core/popup_loading.h"

#include "core/Management.h"
#include "engine/activity_indicator.h"
#include "engine/director.h"
#include "engine/log.h"

namespace {
constexpr int kSpinnerZOrder = 100;
}  // namespace

popup_loading* popup_loading::create() {
    return PopupPattern::create<popup_loading>();
}

popup_loading::~popup_loading() {
    engine::log("popup_loading::~popup_loading()");
    // A popup that went with its scene must not stay behind as Management's shown popup.
    Management::forgetLoadingPopup(this);
}

bool popup_loading::init() {
    // No base layer init: the popup has no size of its own and lays out in window coordinates.
    index = 0;
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

bool popup_loading::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void popup_loading::onTouchMoved(engine::Touch*, engine::Event*) {}

void popup_loading::onTouchEnded(engine::Touch*, engine::Event*) {}

void popup_loading::setIndex(int i) {
    index = i;
}

void popup_loading::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 150), win.width, win.height), 0);

    spinner = engine::ActivityIndicator::create();
    spinner->setPosition(win.width / 2, win.height / 2);
    addChild(spinner, kSpinnerZOrder);
    spinner->startAnimating();

    PopupPattern::attach(this, scene);
}

void popup_loading::dismiss() {
    engine::log("popup_loading::dismiss()");
    if (spinner) {
        spinner->stopAnimating();
        spinner->removeFromParentAndCleanup(true);
        spinner = nullptr;
    }
    creation_.dismiss(this);
}

void popup_loading::onExit() {
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
