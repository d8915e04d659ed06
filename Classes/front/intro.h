// intro: the brand intro splash after the logo. Plays the brand clip on white with the brand
// voice and hands over to the title page 3.5 s later; taps do nothing and it cannot be skipped.
#pragma once

#include <vector>

#include "engine/clip_node.h"
#include "engine/geometry.h"
#include "engine/scene.h"

class intro : public engine::Layer {
public:
    static engine::Scene* createScene();
    static intro* create();

    ~intro() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    // Touches are taken and ignored.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    void createBG();
    void gotoNext();
    void saytxt();

protected:
    intro() = default;

private:
    engine::Size visibleSize;
    // A child of this layer; the layer keeps no reference of its own.
    engine::ClipNode* clipNode = nullptr;
};
