/*
 * Supplies the motion for two kinds of promotion: an icon that rises by relative steps and a board
 * that drops to an absolute point. For a drop, the caller places the board at aboveScreen, adds
 * it, then calls dropIn.
 */
#include "parents/promotion_corner.h"

#include <cstdio>

#include "engine/action.h"
#include "engine/scene.h"

namespace promotion_corner {

namespace {
constexpr int kIconZOrder = 12;
constexpr float kDropSeconds = 0.8f;
}  // namespace

std::string appIconPicture(int n) {
    // The fixed text takes 22 characters and an int at most 11, so 64 leaves room to spare.
    char path[64];
    std::snprintf(path, sizeof path, "img/moreapps/icon_%d.png", n);
    return path;
}

engine::MenuItemImage* riseIntoCorner(engine::Layer* layer, const engine::Size& visible,
                                      const std::string& picture, const std::string& name,
                                      engine::MenuItem::Callback callback) {
    engine::MenuItemImage* item = nullptr;
    layer->addChild(
        engine::singleButton(picture, name, {visible.width - 90, -110}, std::move(callback), &item),
        kIconZOrder);
    item->setScale(1.0f);

    item->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                             engine::MoveBy::create(1.0f, {0, 210}),
                                             engine::MoveBy::create(0.2f, {0, -10})));
    return item;
}

engine::Vec2 aboveScreen(const engine::Size& win) {
    // In a 1024 by 768 window this gives (512, 1536).
    return {win.width / 2, win.height + 768};
}

void dropIn(engine::Node* board, const engine::Size& win) {
    // Only the landing point is fixed here, so the board may start from anywhere.
    board->runAction(engine::EaseBounceOut::create(
        engine::MoveTo::create(kDropSeconds, {win.width / 2, win.height / 2})));
}

}  // namespace promotion_corner
