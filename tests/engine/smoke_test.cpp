/*
 * Steps the director once with a fresh scene and expects a running scene afterwards.
 */
#include <gtest/gtest.h>

#include "engine/director.h"
#include "engine/scene.h"

TEST(EngineSmoke, DirectorRunsAScene) {
    auto* d = engine::Director::getInstance();
    d->runWithScene(engine::Scene::create());
    // The float literal matters: integer 1 / 60 would pass 0.
    d->mainLoop(1.0f / 60);
    EXPECT_NE(d->getRunningScene(), nullptr);
    engine::Director::destroyInstance();
}
