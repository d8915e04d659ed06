// A fresh engine for each test (1024 x 768 view, fixed height), a way to step frames of exactly
// 1/60 s, and Probe, a node that writes its lifecycle to a journal and says when it is destroyed.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/view.h"

namespace engine_test {

constexpr float kDt = 1.0f / 60;

using Journal = std::vector<std::string>;

class Probe : public engine::Node {
public:
    static Probe* create(const std::string& name, Journal* journal = nullptr,
                         bool* destroyed = nullptr) {
        auto* p = new Probe(name, journal, destroyed);
        p->autorelease();
        return p;
    }
    ~Probe() override {
        if (destroyed_) *destroyed_ = true;
    }

    // Optional extra work in the hooks; none of them calls the base class, on purpose.
    std::function<void(Probe*)> enterHook, enterDoneHook, exitHook, updateHook;

    void onEnter() override {
        note("enter");
        if (enterHook) enterHook(this);
    }
    void onEnterTransitionDidFinish() override {
        note("enterDone");
        if (enterDoneHook) enterDoneHook(this);
    }
    void onExitTransitionDidStart() override { note("exitStart"); }
    void onExit() override {
        note("exit");
        if (exitHook) exitHook(this);
    }
    void cleanup() override { note("cleanup"); }
    void update(float dt) override {
        ++updates;
        lastDt = dt;
        if (updateHook) updateHook(this);
    }
    void note(const std::string& what) {
        if (journal_) journal_->push_back(name_ + ":" + what);
    }

    int updates = 0;
    float lastDt = -1;

private:
    Probe(std::string name, Journal* journal, bool* destroyed)
        : name_(std::move(name)), journal_(journal), destroyed_(destroyed) {}
    std::string name_;
    Journal* journal_;
    bool* destroyed_;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* v = engine::View::create("t");
        v->setFrameSize(1024, 768);
        v->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::FIXED_HEIGHT);
        director()->setOpenGLView(v);
    }
    void TearDown() override {
        engine::Director::destroyInstance();
        engine::AutoreleasePool::drain();
        engine::ClipNode::clearRegisteredClips();
        engine::Assets::instance().reset();
    }

    static engine::Director* director() { return engine::Director::getInstance(); }

    // Puts `scene` on stage (it is entered during the first frame).
    engine::Scene* runScene(engine::Scene* scene = nullptr) {
        if (!scene) scene = engine::Scene::create();
        director()->runWithScene(scene);
        step();
        return scene;
    }

    // Frames of exactly 1/60 s; `frame` counts them (the first one stepped is frame 1).
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            director()->mainLoop(kDt);
        }
    }

    // A flag for Probe::create's `destroyed`; it outlives every node (the director goes first).
    bool* newFlag() {
        flags_.push_back(false);
        return &flags_.back();
    }

    long frame = 0;
    // Shared by the probes of a test; it too outlives them.
    Journal journal;

private:
    std::deque<bool> flags_;
};

}  // namespace engine_test
