#include "core/popup_info.h"

#include "engine/action.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"

namespace {
constexpr const char* kPanel = "img/btn/barn_popup_bg.png";
constexpr const char* kCloseButton = "img/btn/bt_popup_end.png";
constexpr float kPopInSeconds = 0.3f;
constexpr float kPauseDelay = 0.5f;
}  // namespace

popup_info* popup_info::create() {
    return PopupPattern::create<popup_info>();
}

popup_info::~popup_info() {
    engine::log("popup_info::~popup_info()");
}

bool popup_info::init() {
    // No base layer init: the popup has no size of its own and lays out in window coordinates.
    imagePath.clear();
    clipPath.clear();
    pauseFlag = 0;
    index = 0;
    closeItem = engine::MenuItemImage::create(
        kCloseButton, kCloseButton, [this](engine::Ref* sender) { popup_info_onClickOk(sender); });
    closeItem->setName("close");
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

bool popup_info::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void popup_info::onTouchMoved(engine::Touch*, engine::Event*) {}

void popup_info::onTouchEnded(engine::Touch*, engine::Event*) {}

void popup_info::show() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 100), win.width, win.height),
             0);

    bg = engine::Sprite::create(kPanel);
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, 0);
    const engine::Size panel = bg->getContentSize();

    engine::Sprite* picture = engine::Sprite::create(imagePath);
    picture->setPosition(panel.width / 2, panel.height / 2);
    bg->addChild(picture, 1);

    if (!clipPath.empty()) {
        clipNode = engine::ClipNode::create(clipPath);
        clipNode->setPosition(105, 300);
        bg->addChild(clipNode, 0);
    }

    bg->addChild(PopupPattern::buttonMenu(closeItem, {panel.width - 30, panel.height - 30}), 10);

    PopupPattern::popIn(bg, kPopInSeconds);

    if (pauseFlag == 1) {
        // Run on the popup itself, so a close before the delay ends cancels the pause.
        runAction(engine::Sequence::create(engine::DelayTime::create(kPauseDelay),
                                           engine::CallFunc::create([this] { pausegame(); })));
    }

    PopupPattern::attach(this, scene);
}

void popup_info::setIndex(int i) {
    index = i;
}

void popup_info::popup_info_onClickOk(engine::Ref*) {
    PopupPattern::playButtonSound();
    dismiss();
}

void popup_info::pausegame() {
    // A popup no longer on the running scene (its scene is fading out) must not freeze the game:
    // nothing on stage could restart it.
    engine::Director* director = engine::Director::getInstance();
    if (!isRunning() || !getParent() || getParent() != director->getRunningScene()) return;
    pausedGame_ = true;
    director->stopAnimation();
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
}

void popup_info::resumeGame() {
    engine::Director::getInstance()->startAnimation();
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

void popup_info::dismiss() {
    // Always, whether or not this popup paused the game.
    resumeGame();
    pausedGame_ = false;
    creation_.dismiss(this);
}

void popup_info::onExit() {
    // The scene went while the popup was open, perhaps in the very frame it paused the game: the
    // close button that would restart the loop is gone with it, so restart it here.
    if (creation_.abandonOnExit(this) && pausedGame_) {
        pausedGame_ = false;
        resumeGame();
    }
    engine::Layer::onExit();
}
