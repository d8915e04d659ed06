// popup_loading: a dark veil with a turning spinner that takes every touch while something loads.
// Shown and removed through Management::showLoadingPopup / deleteLoadingPopup.
#pragma once

#include "core/PopupPattern.h"
#include "engine/scene.h"

namespace engine {
class ActivityIndicator;
}  // namespace engine

class popup_loading : public engine::Layer {
public:
    // Not autoreleased: the popup gives up its creation reference itself (dismiss).
    static popup_loading* create();

    ~popup_loading() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // Leaving the stage without dismiss (the scene was replaced under the popup).
    void onExit() override;

    void setIndex(int i);
    void show();
    // Stops and removes the spinner, then removes and releases the popup.
    void dismiss();

    int index = 0;
    engine::Scene* scene = nullptr;
    engine::ActivityIndicator* spinner = nullptr;

private:
    friend popup_loading* PopupPattern::create<popup_loading>();
    popup_loading() = default;

    PopupPattern::CreationReference creation_;
};
