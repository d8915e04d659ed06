// The desktop renderer drawing into an offscreen picture through SDL's software renderer, so what
// a window would show can be checked pixel by pixel without a display.
#include <gtest/gtest.h>

#if TUPPEL_DESKTOP_RENDERER

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/engine_fixture.h"
#include "engine/particle_system.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "scene_renderer.h"
#include "text_painter.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
const engine::Color4B kGround{20, 40, 20, 255};

class DesktopRenderer : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        TTF_Init();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(surface_, nullptr) << SDL_GetError();
        sdl_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(sdl_, nullptr) << SDL_GetError();
        text_ = std::make_unique<desktop::TextPainter>(sdl_);
        renderer_ = std::make_unique<desktop::SceneRenderer>(sdl_, text_.get());
        scene = runScene();
        scene->addChild(engine::LayerColor::create(kGround, kWidth, kHeight));
    }
    void TearDown() override {
        renderer_.reset();
        text_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (surface_) SDL_FreeSurface(surface_);
        TTF_Quit();
        EngineTest::TearDown();
    }

    // Pixels well lighter than the dark ground, and the box they lie in (window pixels, y down).
    struct Light {
        int count = 0;
        SDL_Rect box{kWidth, kHeight, 0, 0};
    };
    Light drawAndFindLight() {
        renderer_->render();
        SDL_RenderPresent(sdl_);
        Light light;
        int maxX = -1, maxY = -1;
        for (int y = 0; y < kHeight; ++y) {
            const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
            for (int x = 0; x < kWidth; ++x) {
                const Uint8* px = row + 4 * x;
                if (px[0] < 100 || px[1] < 100 || px[2] < 100) continue;
                ++light.count;
                light.box.x = std::min(light.box.x, x), light.box.y = std::min(light.box.y, y);
                maxX = std::max(maxX, x), maxY = std::max(maxY, y);
            }
        }
        light.box.w = maxX - light.box.x + 1;
        light.box.h = maxY - light.box.y + 1;
        return light;
    }

    engine::Scene* scene = nullptr;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<desktop::TextPainter> text_;
    std::unique_ptr<desktop::SceneRenderer> renderer_;
};

TEST_F(DesktopRenderer, SoapBubblesShowAsLightDotsAroundTheirEmitter) {
    // The soap the game ships, whose picture does not exist: soft dots stand in for it.
    auto* holder = engine::Node::create();
    holder->setPosition(300, 400);
    scene->addChild(holder, 1);
    auto* soap = engine::ParticleSystem::create("particle/clean.plist");
    holder->addChild(soap);
    EXPECT_EQ(drawAndFindLight().count, 0) << "nothing emitted yet";
    step(30);
    ASSERT_GT(soap->getParticleCount(), 10u);

    Light light = drawAndFindLight();
    EXPECT_GT(light.count, 500) << "the bubbles are drawn";
    // Around (300, 400) in design points, which is (300, 368) in the window; they rise from it.
    EXPECT_GE(light.box.x, 300 - 150);
    EXPECT_LE(light.box.x + light.box.w, 300 + 150);
    EXPECT_GE(light.box.y, 368 - 220);
    EXPECT_LE(light.box.y + light.box.h, 368 + 80);

    // Hidden, or moved with its holder out of the window, it shows nothing.
    soap->setVisible(false);
    EXPECT_EQ(drawAndFindLight().count, 0);
    soap->setVisible(true);
    holder->setPosition(2000, 400);
    EXPECT_EQ(drawAndFindLight().count, 0);
}

// A see-through front picture that does not exist shows only its outline and name, so what lies
// beneath stays in sight; any other missing picture covers what lies beneath with a light box.
TEST_F(DesktopRenderer, ASeeThroughFrontPlaceholderLetsTheSceneBeneathShow) {
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / "see_through_manifest";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "front.json") << R"({"seeThrough": {"img/test/front_frame.png": true}})";
    engine::Assets::instance().loadManifest(dir.string());

    struct Row {
        const char* picture;
        bool groundShows;
    };
    for (const Row& row :
         {Row{"img/test/front_frame.png", true}, Row{"img/test/cover.png", false}}) {
        SCOPED_TRACE(row.picture);
        engine::Assets::instance().registerPictureSize(row.picture, engine::Size(kWidth, kHeight));
        auto* front = engine::Sprite::create(row.picture);
        front->setPosition(kWidth / 2, kHeight / 2);
        scene->addChild(front, 5);
        Light light = drawAndFindLight();
        // The whole window but for a 1-pixel outline and the centred name, or all of it.
        if (row.groundShows)
            EXPECT_LT(light.count, kWidth * kHeight / 20);
        else
            EXPECT_GT(light.count, kWidth * kHeight * 9 / 10);
        front->removeFromParent();
    }
}

}  // namespace

#else

TEST(DesktopRenderer, SoapBubblesShowAsLightDotsAroundTheirEmitter) {
    GTEST_SKIP() << "the desktop renderer is not built (SDL2 development packages missing)";
}

#endif
