// lexiboo_detail: the sister product's picture popup. The picture drops in from above; every lift
// of a finger anywhere outside the close button asks the host to open the sister product. It takes
// every touch while open and stays until its close button is tapped.
#pragma once

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class MenuItemImage;
class Ref;
class Sprite;
}  // namespace engine

class lexiboo_detail : public engine::Layer {
public:
    // Not autoreleased: the popup gives up its creation reference itself (dismiss).
    static lexiboo_detail* create();

    ~lexiboo_detail() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the scene was replaced under the popup).
    void onExit() override;

    void show();
    void dismiss();
    void lexiboo_detail_onClose(engine::Ref* sender);

    int index = 0;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;
    // The close button (not owned; a child of the popup once shown).
    engine::MenuItemImage* closeItem = nullptr;

private:
    friend lexiboo_detail* PopupPattern::create<lexiboo_detail>();
    lexiboo_detail() = default;

    PopupPattern::CreationReference creation_;
};
