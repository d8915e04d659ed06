// carrot_main_xmas: the Christmas carrot game of the Christmas map. Its objects are the three
// Christmas kinds (missions 5 to 7), a win leaves an ornament for the tree, and its back button
// and Back key return to the Christmas map.
#pragma once

#include "carrot/carrot_game.h"
#include "engine/scene.h"

class carrot_main_xmas : public carrot_game {
public:
    static engine::Scene* createScene();
    static carrot_main_xmas* create();
    // The running instance, or null.
    static carrot_main_xmas* sharedcarrot_main_xmas();

    ~carrot_main_xmas() override;

protected:
    carrot_main_xmas() : carrot_game(true) {}
    void setLive(bool live) override;
};
