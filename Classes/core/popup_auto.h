// popup_auto: a message panel that closes itself 1.2 s after it is shown, whatever the player does.
#pragma once

#include <optional>
#include <string>

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class popup_auto : public engine::Layer {
public:
    // Not autoreleased: the popup gives up its creation reference itself (dismiss).
    static popup_auto* create();

    ~popup_auto() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the scene was replaced under the popup).
    void onExit() override;

    void setIndex(int i);
    void setMesasge(const std::string& text);
    void show();
    void dismiss();

    int index = 0;
    // The text; while unset the panel shows none.
    std::optional<std::string> message;
    engine::Label* messageLabel = nullptr;
    engine::Scene* scene = nullptr;
    engine::Sprite* bg = nullptr;

private:
    friend popup_auto* PopupPattern::create<popup_auto>();
    popup_auto() = default;

    PopupPattern::CreationReference creation_;
};
