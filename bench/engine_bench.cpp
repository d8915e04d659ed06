// One main-loop iteration over a busy scene: 500 sprites, each swaying and pulsing for ever
// (repeat-forever sequences of move-by and scale-to), each with a per-frame update and a timer.
// The time per iteration is the time per frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/action.h"
#include "engine/assets.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/view.h"

namespace {

constexpr int kNodes = 500;
constexpr float kDt = 1.0f / 60;

class Critter : public engine::Sprite {
public:
    // The creating reference goes to the autorelease pool, so the caller adds the sprite to a
    // parent to keep it.
    static Critter* create(const std::string& path) {
        auto* c = new Critter();
        c->initWithFile(path);
        c->autorelease();
        return c;
    }
    void update(float) override {
        // Climbs one point a frame and drops 600 once above 700: 701 becomes 101, so the sprite
        // stays in range however long the benchmark runs.
        setPositionY(getPositionY() + (getPositionY() > 700 ? -600 : 1));
    }
    long ticks = 0;
};

engine::Scene* buildScene() {
    auto* scene = engine::Scene::create();
    auto* layer = engine::Layer::create();
    scene->addChild(layer);
    for (int i = 0; i < kNodes; ++i) {
        auto* c = Critter::create("img/bench/critter_" + std::to_string(i % 10) + ".png");
        // A grid of 25 columns and 20 rows: node 499 starts at x 960, y 665.
        c->setPosition(static_cast<float>(i % 25) * 40, static_cast<float>(i / 25) * 35);
        // Durations run from 0.5 to 1.1 s, so the sprites fall out of step. A full cycle lasts 3d,
        // and its moves and scales cancel out, leaving no drift.
        float d = 0.5f + static_cast<float>(i % 7) * 0.1f;
        c->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::MoveBy::create(d, {30, 0}), engine::ScaleTo::create(d / 2, 1.2f),
            engine::MoveBy::create(d, {-30, 0}), engine::ScaleTo::create(d / 2, 1.0f))));
        c->scheduleUpdate();
        // Intervals run from 0.1 to 0.3 s, roughly every 6 to 18 frames, which spreads the timer
        // calls over different frames.
        c->schedule([c](float) { ++c->ticks; }, 0.1f + static_cast<float>(i % 5) * 0.05f, "tick");
        layer->addChild(c, i % 3);
    }
    return scene;
}

void BM_MainLoop500Nodes(benchmark::State& state) {
    // These ten names must match the ones buildScene forms with i % 10.
    for (int i = 0; i < 10; ++i)
        engine::Assets::instance().registerPictureSize(
            "img/bench/critter_" + std::to_string(i) + ".png", {80, 60});
    auto* view = engine::View::create("bench");
    view->setFrameSize(1024, 768);
    view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::FIXED_HEIGHT);
    auto* director = engine::Director::getInstance();
    director->setOpenGLView(view);
    director->runWithScene(buildScene());
    director->mainLoop(kDt);  // puts the scene on stage

    // Only this loop is timed; building the scene and its first frame stay outside.
    for (auto _ : state) director->mainLoop(kDt);

    state.counters["nodes"] = kNodes;
    // The library may call this function several times with different iteration counts, so each
    // call clears the shared engine state for the next.
    engine::Director::destroyInstance();
    engine::AutoreleasePool::drain();
    engine::Assets::instance().reset();
}
BENCHMARK(BM_MainLoop500Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace
