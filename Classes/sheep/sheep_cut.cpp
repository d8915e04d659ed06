/*
 * Turns finger moves over a woolly sheep into fur on the floor until the sheep can be swapped for
 * its shorn double. init places everything at once, with the shorn sheep and the fur unseen;
 * onTouchesMoved then drives the game and calls clear() at the last piece. clear() hands
 * playParticle and closeLayer to care_layer as callbacks, and closeLayer is where the yard learns
 * of the result.
 */
#include "sheep/sheep_cut.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "sheep/care_layer.h"
#include "sheep/scissors.h"
#include "sheep/sheep_new_main.h"
#include "sheep/sheep_normal.h"

namespace {

// Owns nothing: set in init once the base layer is ready, and nulled in onExit, so it can be null
// while the object still exists.
sheep_cut* liveInstance = nullptr;

constexpr int kSheepZ = 5;
constexpr int kScissorsZ = 15;
// Moves over the sheep that lay one fur piece.
constexpr int kMovesPerPiece = 70;
// Must match the length of furPieces in the header: with fewer pieces the tail stays null, and the
// setOpacity loop in createBG would dereference it.
constexpr int kPieces = 8;
constexpr float kPieceFadeSeconds = 1.0f;

}  // namespace

sheep_cut* sheep_cut::create() {
    auto* layer = new sheep_cut();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

sheep_cut* sheep_cut::sharedsheep_cut() {
    return liveInstance;
}

sheep_cut::~sheep_cut() {
    engine::log("sheep_cut::~sheep_cut()");
}

bool sheep_cut::init() {
    if (!engine::Layer::init()) return false;
    // Copied once, so the sheep reported at the end is the one chosen at opening. Without a yard
    // it stays 0.
    if (sheep_new_main* yard = sheep_new_main::sharedsheep_new_main()) sheepNo = yard->selectedNo;
    visibleSize = engine::Director::getInstance()->getVisibleSize();
    liveInstance = this;

    care_layer::startMusicIfSilent();
    backItem = care_layer::addBackButton(this, visibleSize,
                                         [this](engine::Ref* sender) { callbackHome(sender); });
    createBG();
    furCount = 0;
    moveCount = 0;
    return true;
}

void sheep_cut::createBG() {
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    engine::Sprite* background = engine::Sprite::create("img/sheep_new/barn_sheep_2.png");
    background->setPosition(w / 2, h / 2);
    addChild(background, 0);

    woolSheep =
        care_layer::addBreathingSheep(this, sheepNo, care_layer::kWoolLook, 700, 500,
                                      care_layer::woolSheepPlace(sheepNo, visibleSize), kSheepZ);

    // The shorn bodies stand each a little differently in the shed.
    engine::Vec2 shornAt{w / 2, h / 2 - 50};
    switch (sheepNo) {
        case 2:
            shornAt = {w / 2 - 25, h / 2 + 85};
            break;
        case 3:
            shornAt = {w / 2 + 10, h / 2 + 20};
            break;
        case 4:
            shornAt = {w / 2 - 5, h / 2 - 10};
            break;
        default:
            break;
    }
    shornSheep = care_layer::addBreathingSheep(this, sheepNo, care_layer::kShornLook, 400, 400,
                                               shornAt, kSheepZ);
    // Built up front and hidden, so clear() has only to swap which of the two sheep is visible.
    if (shornSheep) shornSheep->setVisible(false);

    scissorsTool = scissors::gameWithName("lwf/sheep_scissors/sheep_scissors.lwf", 210, 210);
    if (scissorsTool) {
        scissorsTool->setPosition(150, 180);
        addChild(scissorsTool, kScissorsZ);
    }

    struct Piece {
        engine::Vec2 at;
        int z;
        float rotation;
    };
    // The left floor first, then the right.
    const Piece pieces[kPieces] = {
        {{100, 60}, 1, 10},      {{220, 60}, 2, 90},     {{130, 160}, 3, 40},
        {{230, 150}, 3, 190},    {{w - 90, 60}, 1, 120}, {{w - 220, 60}, 2, 45},
        {{w - 200, 150}, 3, 10}, {{w - 80, 130}, 3, 30},
    };
    for (int i = 0; i < kPieces; ++i) {
        engine::Sprite* piece = engine::Sprite::create("img/sheep_new/barn_sheep_obj_fur.png");
        piece->setPosition(pieces[i].at);
        piece->setRotation(pieces[i].rotation);
        addChild(piece, pieces[i].z);
        furPieces[i] = piece;
    }
    // Transparent rather than invisible, because FadeIn raises opacity and would not bring back a
    // node hidden with setVisible(false).
    for (engine::Sprite* piece : furPieces) piece->setOpacity(0);
}

void sheep_cut::onEnter() {
    engine::Layer::onEnter();
    care_layer::listenTouchesAndKeys(this);
}

void sheep_cut::onExit() {
    liveInstance = nullptr;
    unscheduleAllCallbacks();
    removeAllChildren();
    for (engine::Sprite*& piece : furPieces) piece = nullptr;
    scissorsTool = nullptr;
    woolSheep = shornSheep = nullptr;
    backItem = nullptr;
    // Comes after the children are removed, since textures their sprites still held would not
    // count as unused.
    engine::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    engine::Layer::onExit();
}

void sheep_cut::onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) {}

void sheep_cut::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // The count check also keeps furPieces[furCount] in range after the last piece, and the empty
    // check must precede front().
    if (furCount >= kPieces || touches.empty() || !woolSheep) return;
    // Any finger shears, scissors or not; one move event counts once, by its first touch.
    if (!woolSheep->getBoundingBox().containsPoint(touches.front()->getLocation())) return;
    // Piece n starts at counted move 70 * n: the first at 70, the eighth at 560. Moves off the
    // sheep add nothing but do not reset the count.
    if (++moveCount != kMovesPerPiece) return;
    moveCount = 0;
    furPieces[furCount]->runAction(engine::FadeIn::create(kPieceFadeSeconds));
    // The eighth piece has only begun its one-second fade when clear() swaps the sheep.
    if (++furCount == kPieces) clear();
}

void sheep_cut::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

void sheep_cut::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KEY_BACK) return;
    // The yard hears the same key and leaves for the map; busy stays as it is.
    care_layer::closeOnBackKey(this);
}

void sheep_cut::clear() {
    if (shornSheep) shornSheep->setVisible(true);
    if (woolSheep) woolSheep->setVisible(false);
    if (scissorsTool) scissorsTool->setVisible(false);
    // Keeps the button from starting a second close while the praise is running.
    if (backItem) backItem->setEnabled(false);
    care_layer::praiseAndClose(
        this, [this] { playParticle(); }, [this] { closeLayer(); });
}

void sheep_cut::playParticle() {
    care_layer::blinkShine(this, visibleSize);
}

void sheep_cut::closeLayer() {
    const int shorn = sheepNo;
    sheep_new_main* yard = sheep_new_main::sharedsheep_new_main();
    // The yard held the only reference: the layer is gone after this, so only locals are used.
    removeFromParentAndCleanup(true);
    if (!yard) return;
    yard->CutSheep(shorn);
    yard->busy = false;
}

void sheep_cut::callbackHome(engine::Ref*) {
    care_layer::closeByBackButton(this);
}
