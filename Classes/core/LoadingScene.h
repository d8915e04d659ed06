// LoadingScene<T>: the empty scene every scene change passes through. Once it is on stage (so the
// old scene has exited and dropped its pictures) it builds T's scene and fades to it through white
// in one second, which keeps two scenes' textures from ever being loaded together.
#pragma once

#include "engine/director.h"
#include "engine/geometry.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transition.h"

template <class T>
class LoadingScene : public engine::Layer {
public:
    // An empty scene holding one loading layer for T; the argument of every plain replaceScene.
    static engine::Scene* scene() {
        engine::Scene* s = engine::Scene::create();
        LoadingScene* layer = LoadingScene::create();
        if (layer) s->addChild(layer);
        return s;
    }

    static LoadingScene* create() {
        auto* layer = new LoadingScene();
        if (layer->init()) {
            layer->autorelease();
            return layer;
        }
        delete layer;
        return nullptr;
    }

    ~LoadingScene() override { engine::log("LoadingScene::~LoadingScene()"); }

    void onEnterTransitionDidFinish() override {
        engine::Layer::onEnterTransitionDidFinish();
        // The outgoing scene is gone by now: building the target here is what keeps the two
        // scenes' pictures apart.
        engine::Scene* target = T::createScene();
        // The director queues the change for its next frame; a fade without a scene is dropped.
        engine::Director::getInstance()->replaceScene(
            engine::TransitionFade::create(1.0f, target, engine::Color3B(255, 255, 255)));
    }

protected:
    LoadingScene() = default;
};
