/*
 * Shows the tree and hangs ornaments on it as child sprites, placed in the tree's own space.
 * Stored ornaments come from Management's list through readData. A new one comes through addobj,
 * which a tapped xmas_obj calls: it draws a random spot, hangs the sprite and hands a matching
 * record to Management. Both paths ask treeOrnamentPicture for the picture, and an empty name
 * means that number is not hung.
 */
#include "front/xmas_tree.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/platform.h"

namespace {

constexpr int kFirstOrnament = 1;
constexpr int kLastOrnament = 3;

// Ornaments hung during this visit sit under those rebuilt from the list.
constexpr int kPlacedZ = 0;
// An ornament hung at 0 comes back at 1 on a later visit, when readData rebuilds it from its
// record.
constexpr int kRebuiltZ = 1;

// Where a new ornament may go, in the tree's own space, and its size steps and tilt.
constexpr int kMinX = 20, kMaxX = 240;
constexpr int kMinY = 60, kMaxY = 380;
constexpr int kMinScaleStep = 3, kMaxScaleStep = 5;
constexpr int kMinTilt = -20, kMaxTilt = 20;
// Above this height the tree narrows: x is kept between these two.
constexpr int kNarrowAboveY = 300;
constexpr int kNarrowMinX = 100, kNarrowMaxX = 200;

engine::Sprite* ornamentSprite(const std::string& picture, float x, float y, float scale,
                               float degrees) {
    engine::Sprite* ornament = engine::Sprite::create(picture);
    ornament->setPosition(x, y);
    ornament->setScale(scale);
    ornament->setRotation(degrees);
    return ornament;
}

bool isOrnamentNumber(int n) {
    return n >= kFirstOrnament && n <= kLastOrnament;
}

}  // namespace

std::string treeOrnamentPicture(int n) {
    if (!isOrnamentNumber(n)) return {};
    char path[64];
    // Only 1 to 3 get this far, so the fixed 0 plus one digit fits the file names: 2 gives
    // img/xmas/barn_carrot_obj02.png, 30 characters of the 64.
    std::snprintf(path, sizeof path, "img/xmas/barn_carrot_obj0%d.png", n);
    return path;
}

std::string waitingOrnamentPicture(int n) {
    if (!isOrnamentNumber(n)) return {};
    char path[64];
    std::snprintf(path, sizeof path, "img/xmas/barn_map_obj0%d.png", n);
    return path;
}

xmas_tree* xmas_tree::xmas_treeeWithName(char const* path, int width, int height) {
    return ObjectSprite::factory<xmas_tree>(path, width, height);
}

bool xmas_tree::createWithName(char const* path, int, int) {
    ObjectSprite::initPicture(this, path ? path : "");
    return true;
}

xmas_tree::~xmas_tree() = default;

void xmas_tree::onEnter() {
    engine::Sprite::onEnter();
    // Not swallowing: the tree stands among the map's buttons and must not keep their taps.
    ObjectSprite::listenTouches(this, false);
    visibleSize = ObjectSprite::visibleSize();
}

void xmas_tree::onExit() {
    ObjectSprite::stopActionsAndTimers(this);
    engine::Sprite::onExit();
}

void xmas_tree::update(float) {}

void xmas_tree::readData() {
    // Call this once per tree: nothing takes earlier children off, so a second call would hang
    // every stored ornament again.
    const std::vector<_getObjData>& list = Management::sharedManagement()->objDataList;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const _getObjData& record = list[i];
        const std::string picture = treeOrnamentPicture(record.idx);
        if (picture.empty()) {
            // Left in the list and the file: only this tree does without it.
            engine::log("xmas_tree::readData ornament %zu has number %d, no such ornament: skipped",
                        i, record.idx);
            continue;
        }
        addChild(
            ornamentSprite(picture, static_cast<float>(record.ptx), static_cast<float>(record.pty),
                           record.scale, static_cast<float>(record.rotate)),
            kRebuiltZ);
    }
}

void xmas_tree::addobj(int n) {
    const std::string picture = treeOrnamentPicture(n);
    // Checked before anything is drawn, so a number without a picture is neither hung nor stored.
    if (picture.empty()) {
        engine::log("xmas_tree::addobj number %d, no such ornament: not hung", n);
        return;
    }

    // A fresh generator for every ornament; the draws come one by one, in this order.
    std::mt19937 twister(engine::platform::deviceSeed());
    // Both ends of a range can be drawn, so x may be 20 or 240.
    int x = std::uniform_int_distribution<int>(kMinX, kMaxX)(twister);
    const int y = std::uniform_int_distribution<int>(kMinY, kMaxY)(twister);
    const int step = std::uniform_int_distribution<int>(kMinScaleStep, kMaxScaleStep)(twister);
    const int tilt = std::uniform_int_distribution<int>(kMinTilt, kMaxTilt)(twister);

    // Only heights above 300 are narrowed: (230, 350) moves to x 200 and (50, 350) to x 100, while
    // (230, 300) stays.
    if (y > kNarrowAboveY && x > kNarrowMaxX) x = kNarrowMaxX;
    if (y > kNarrowAboveY && x < kNarrowMinX) x = kNarrowMinX;
    // Steps 3, 4 and 5 become scales 0.3, 0.4 and 0.5.
    const float scale = static_cast<float>(step * 0.1);

    engine::Sprite* ornament = ornamentSprite(picture, static_cast<float>(x), static_cast<float>(y),
                                              scale, static_cast<float>(tilt));
    addChild(ornament, kPlacedZ);

    // The record is read back from the sprite, so it describes what is shown. Spot and tilt were
    // drawn as whole numbers, so the casts have no fraction to drop. placedObj is reused for each
    // ornament: set all its fields before the hand-over, or values of the previous one would be
    // stored.
    placedObj.idx = n;
    placedObj.rotate = static_cast<int>(ornament->getRotation());
    placedObj.scale = ornament->getScale();
    placedObj.ptx = static_cast<int>(ornament->getPositionX());
    placedObj.pty = static_cast<int>(ornament->getPositionY());
    Management::sharedManagement()->addObjData(placedObj);
}

engine::Rect xmas_tree::getRect() const {
    return ObjectSprite::getRect(this);
}

bool xmas_tree::containsTouchLocation(engine::Touch* touch) const {
    return ObjectSprite::containsTouchLocation(this, touch);
}

bool xmas_tree::onTouchBegan(engine::Touch* touch, engine::Event*) {
    return containsTouchLocation(touch);
}

void xmas_tree::onTouchMoved(engine::Touch*, engine::Event*) {}

void xmas_tree::onTouchEnded(engine::Touch*, engine::Event*) {}
