// carrot_main: the carrot game of the farm map. Its objects are the farm's three kinds (and the
// Halloween object in October), and its back button and Back key return to the farm map.
#pragma once

#include "carrot/carrot_game.h"
#include "engine/scene.h"

class carrot_main : public carrot_game {
public:
    static engine::Scene* createScene();
    static carrot_main* create();
    // The running instance, or null.
    static carrot_main* sharedcarrot_main();

    ~carrot_main() override;

protected:
    carrot_main() : carrot_game(false) {}
    void setLive(bool live) override;
};
