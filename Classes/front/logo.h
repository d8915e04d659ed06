// logo: the maker's logo splash, the first scene of every launch. Plays the logo clip on white with
// its sound, tells the host the game has started, and hands over to the brand intro 3.5 s later.
#pragma once

#include "engine/clip_node.h"
#include "engine/geometry.h"
#include "engine/scene.h"

class logo : public engine::Layer {
public:
    static engine::Scene* createScene();
    static logo* create();

    ~logo() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    void createBG();
    void gotoNext();
    void sayTxt();

protected:
    logo() = default;

private:
    engine::Size visibleSize;
    // A child of this layer; the layer keeps no reference of its own.
    engine::ClipNode* clipNode = nullptr;
};
