// apps_layer: the title page's more-apps button, which hands the maker's app page to the host, and
// a "Connecting to Server..." overlay with a spinner that nothing opens any more.
#pragma once

#include "engine/geometry.h"
#include "engine/scene.h"

namespace engine {
class ActivityIndicator;
class Label;
class Menu;
class Ref;
}  // namespace engine

class apps_layer : public engine::Layer {
public:
    static apps_layer* create();
    // The running layer, or null.
    static apps_layer* sharedapps_layer();

    ~apps_layer() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    void callBackopen(engine::Ref* sender);
    // Shows the overlay with a turning spinner; nothing calls it.
    void openWeb();
    void callBackclose(engine::Ref* sender);

    engine::Size visibleSize;
    engine::Menu* closeMenu = nullptr;
    engine::Menu* appsMenu = nullptr;
    engine::LayerColor* overlay = nullptr;
    // Made by openWeb, gone again after callBackclose.
    engine::ActivityIndicator* spinner = nullptr;
    engine::Label* overlayLabel = nullptr;

protected:
    apps_layer() = default;
};
