// The desktop renderer drawing into an offscreen picture through SDL's software renderer, so what
// a window would show can be checked pixel by pixel without a display.
#include <gtest/gtest.h>

#if TUPPEL_DESKTOP_RENDERER

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "engine/clip_node.h"
#include "engine/engine_fixture.h"
#include "engine/label.h"
#include "engine/menu.h"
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

    // The colour at window pixel (x, y) of a frame drawn now.
    SDL_Color drawAndRead(int x, int y) {
        renderer_->render();
        SDL_RenderPresent(sdl_);
        const Uint8* px = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + 4 * x;
        return SDL_Color{px[0], px[1], px[2], px[3]};
    }

    // The texts drawn in one frame (the only textured rectangles of a scene of placeholders),
    // window pixels, y down.
    std::vector<desktop::SceneRenderer::Drawn> drawTexts() {
        std::vector<desktop::SceneRenderer::Drawn> drawn, texts;
        renderer_->recordInto(&drawn);
        renderer_->render();
        renderer_->recordInto(nullptr);
        for (const auto& d : drawn)
            if (d.texture) texts.push_back(d);
        return texts;
    }
    // The texture a placeholder's name `name` is drawn with (a clip's name is aligned left).
    SDL_Texture* nameTexture(const std::string& name,
                             desktop::TextAlign align = desktop::TextAlign::Center) {
        const desktop::TextPainter::Text* t =
            text_->get(name, desktop::SceneRenderer::captionPixels(1), 0, align);
        return t ? t->texture : nullptr;
    }
    bool haveFont() const { return !text_->fontPath().empty(); }
    // The names drawn in one frame by a renderer of its own into a window of w x h pixels.
    static std::vector<desktop::SceneRenderer::Drawn> drawTextsAt(int w, int h) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        std::vector<desktop::SceneRenderer::Drawn> drawn, texts;
        if (sdl) {
            desktop::TextPainter text(sdl);
            desktop::SceneRenderer renderer(sdl, &text);
            renderer.recordInto(&drawn);
            renderer.render();
            for (const auto& d : drawn)
                if (d.texture) texts.push_back(d);
            SDL_DestroyRenderer(sdl);
        }
        if (surface) SDL_FreeSurface(surface);
        return texts;
    }
    // A missing picture of `size`, centred at `at` on the scene at `z`.
    engine::Sprite* placeholder(const std::string& path, engine::Size size, engine::Vec2 at,
                                int z) {
        engine::Assets::instance().registerPictureSize(path, size);
        auto* sprite = engine::Sprite::create(path);
        sprite->setPosition(at.x, at.y);
        scene->addChild(sprite, z);
        return sprite;
    }

    engine::Scene* scene = nullptr;

private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<desktop::TextPainter> text_;
    std::unique_ptr<desktop::SceneRenderer> renderer_;
};

// A window being resized draws its texts at a new size nearly every frame; each open size of a
// large font holds megabytes, so only a few stay open, and a size closed draws as before when
// it comes back.
TEST(DesktopTextPainter, KeepsOnlyAFewFontSizesOpenAsTheSizesChange) {
    ASSERT_EQ(TTF_Init(), 0);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ASSERT_NE(sdl, nullptr) << SDL_GetError();
    {
        desktop::TextPainter painter(sdl);
        if (painter.fontPath().empty()) GTEST_SKIP() << "no font";
        const desktop::TextPainter::Text* text =
            painter.get("Tuppel", 16, 0, desktop::TextAlign::Left);
        ASSERT_NE(text, nullptr);
        const int width16 = text->width, height16 = text->height;
        std::size_t most = 0;
        for (int pixels = 17; pixels <= 300; pixels += 2) {
            ASSERT_NE(painter.get("Tuppel", pixels, 0, desktop::TextAlign::Left), nullptr);
            painter.endFrame();
            most = std::max(most, painter.openFonts());
        }
        EXPECT_LE(most, 4u);
        // A frame drawing with more sizes than that keeps them all until it ends.
        for (int pixels = 20; pixels < 40; ++pixels)
            ASSERT_NE(painter.get("Barn", pixels, 0, desktop::TextAlign::Left), nullptr);
        EXPECT_EQ(painter.openFonts(), 20u + 4u);
        painter.endFrame();
        EXPECT_LE(painter.openFonts(), 4u);
        // Size 16 was closed long ago: a new text at it opens it again, the same size as before.
        text = painter.get("Tuppel ", 16, 0, desktop::TextAlign::Left);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->height, height16);
        EXPECT_GT(text->width, width16);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    TTF_Quit();
}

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

// The shearing's wool ships a tuft picture of its own: each tuft is filled, in the file's colour.
// The washing's bubble picture does not ship, so the soft dot stands in: a ring with a clear
// middle. One still particle 256 points wide, in the wool's cream, shows each.
TEST_F(DesktopRenderer, WoolShowsAsFilledTuftsAndSoapAsHollowBubbles) {
    auto* shipped = engine::ParticleSystem::create("particle/cut.plist");
    EXPECT_EQ(shipped->getTextureFile(), "particle/wool.png");
    EXPECT_TRUE(engine::Assets::instance().exists("particle/wool.png"));

    const std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) / "tuppel-one-particle";
    std::filesystem::create_directories(root / "particle");
    engine::Assets::instance().setRoot(root.string());
    struct Row {
        const char* file;
        const char* picture;
        bool filled;
    };
    for (const Row& row :
         {Row{"one_tuft.plist", "wool.png", true}, Row{"one_bubble.plist", "bubble.png", false}}) {
        SCOPED_TRACE(row.picture);
        const std::string name = row.file;
        std::ofstream(root / "particle" / name)
            << "<plist version=\"1.0\"><dict>\n"
               "<key>duration</key><real>-1</real>\n"
               "<key>maxParticles</key><integer>1</integer>\n"
               "<key>emissionRate</key><real>60</real>\n"
               "<key>particleLifespan</key><real>30</real>\n"
               "<key>startParticleSize</key><real>256</real>\n"
               "<key>finishParticleSize</key><real>256</real>\n"
               "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.95</real>\n"
               "<key>startColorBlue</key><real>0.82</real><key>startColorAlpha</key><real>1</"
               "real>\n"
               "<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>0.95</"
               "real>\n"
               "<key>finishColorBlue</key><real>0.82</real><key>finishColorAlpha</key><real>1</"
               "real>\n"
               "<key>blendFuncSource</key><integer>770</integer>\n"
               "<key>blendFuncDestination</key><integer>771</integer>\n"
               "<key>textureFileName</key><string>"
            << row.picture << "</string>\n</dict></plist>\n";
        auto* one = engine::ParticleSystem::create("particle/" + name);
        one->setPosition(512, 384);
        scene->addChild(one, 1);
        step(3);
        ASSERT_EQ(one->getParticleCount(), 1u);
        // The middle, and a point on the bubble's rim (0.8 of the way out).
        const SDL_Color middle = drawAndRead(512, 384), rim = drawAndRead(512 + 102, 384);
        if (row.filled) {
            EXPECT_NEAR(middle.r, 255, 12);
            EXPECT_NEAR(middle.g, 242, 12);
            EXPECT_NEAR(middle.b, 209, 12);
        } else {
            EXPECT_LT(middle.r, 200) << "the ground shows through the bubble's middle";
            EXPECT_LT(middle.r, rim.r);
        }
        one->removeFromParent();
    }
    std::filesystem::remove_all(root);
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

bool overlap(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool inside(const SDL_FRect& r, float x0, float y0, float x1, float y1) {
    return r.x >= x0 - 0.5f && r.y >= y0 - 0.5f && r.x + r.w <= x1 + 0.5f && r.y + r.h <= y1 + 0.5f;
}

// Two backgrounds of one size, the upper one faint, and a clock's digits over the middle of its
// face: every name and the digits are written, none over another.
TEST_F(DesktopRenderer, PlaceholderNamesKeepClearOfEachOtherAndOfTheGamesTexts) {
    if (!haveFont()) GTEST_SKIP() << "no font";
    placeholder("img/test/background_far.png", engine::Size(1400, 768), {512, 384}, 1);
    placeholder("img/test/background_near.png", engine::Size(1400, 768), {512, 384}, 2)
        ->setOpacity(100);
    placeholder("img/test/clock_face.png", engine::Size(240, 90), {850, 80}, 3);
    auto* digits = engine::Label::createWithSystemFont("00 02", "", 40);
    digits->setPosition(850, 80);
    scene->addChild(digits, 4);

    auto texts = drawTexts();
    ASSERT_EQ(texts.size(), 4u) << "three names and the digits";
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(overlap(texts[i].bounds, texts[j].bounds)) << i << " over " << j;
    for (const auto& t : texts) EXPECT_TRUE(inside(t.bounds, 0, 0, kWidth, kHeight));
}

// Where a name stands: on the part of its box that is on screen and not hidden by what is drawn
// later, as large as a small window still reads it, and under the name the game gave a button.
TEST_F(DesktopRenderer, APlaceholdersNameStandsWhereThePlayerCanReadIt) {
    if (!haveFont()) GTEST_SKIP() << "no font";
    struct Row {
        const char* what;
        std::function<void()> build;
        const char* name;
        SDL_FRect area;  // where the name must lie, window pixels
        desktop::TextAlign align = desktop::TextAlign::Center;
    };
    const Row rows[] = {
        {"the logo's clip, its stage's top-left corner off screen",
         [&] {
             auto* logo =
                 engine::ClipNode::create("lwf/quillmoth_logo_line/quillmoth_logo_line.lwf");
             logo->setPosition(-188, 768);
             scene->addChild(logo, 1);
         },
         "quillmoth_logo_line", SDL_FRect{0, 0, 300, 40}, desktop::TextAlign::Left},
        {"a stage reaching off the left edge, its middle off screen",
         [&] {
             placeholder("img/test/wide_splash.png", engine::Size(1400, 768), {-100, 384}, 1);
         },
         "wide_splash", SDL_FRect{0, 0, 600, kHeight}},
        {"an object standing behind a strip of grass that hides its lower part",
         [&] {
             placeholder("img/test/object_kind_03.png", engine::Size(110, 110), {300, 110}, 4);
             placeholder("img/test/grass.png", engine::Size(1024, 120), {512, 60}, 6);
         },
         "object_kind_03", SDL_FRect{245, 768 - 165, 110, 165 - 120}},
        {"a button the game named, a bigger decoration over half of it",
         [&] {
             engine::Assets::instance().registerPictureSize("img/test/touch.png",
                                                            engine::Size(112, 112));
             auto* item = engine::MenuItemImage::create("img/test/touch.png", "img/test/touch.png");
             item->setName("barn");
             auto* menu = engine::Menu::create(item);
             menu->setPosition(500, 400);
             scene->addChild(menu, 10);
             placeholder("img/test/sign.png", engine::Size(300, 56), {500, 372}, 11);
         },
         "barn", SDL_FRect{444, 768 - 456, 112, 56}},
        {"an ornament a few pixels wide",
         [&] {
             placeholder("img/test/tree.png", engine::Size(245, 420), {150, 400}, 1)
                 ->addChild(
                     [&] {
                         engine::Assets::instance().registerPictureSize(
                             "img/test/barn_carrot_obj02.png", engine::Size(50, 50));
                         auto* ornament = engine::Sprite::create("img/test/barn_carrot_obj02.png");
                         ornament->setPosition(100, 200);
                         ornament->setScale(0.3f);
                         return ornament;
                     }(),
                     1);
         },
         "obj02", SDL_FRect{28, 768 - 610, 245, 420}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scene->removeAllChildren();
        row.build();
        auto texts = drawTexts();
        SDL_Texture* wanted = nameTexture(row.name, row.align);
        ASSERT_NE(wanted, nullptr);
        auto it = std::find_if(texts.begin(), texts.end(),
                               [&](const auto& t) { return t.texture == wanted; });
        ASSERT_NE(it, texts.end()) << row.name << " is not written";
        EXPECT_TRUE(inside(it->bounds, row.area.x, row.area.y, row.area.x + row.area.w,
                           row.area.y + row.area.h))
            << it->bounds.x << "," << it->bounds.y << " " << it->bounds.w << "x" << it->bounds.h;
        EXPECT_GE(it->bounds.h, 10) << "large enough to read";
        for (const auto& t : texts) {
            if (&t == &*it) continue;
            EXPECT_FALSE(overlap(t.bounds, it->bounds));
        }
    }
}

// Crowds of pictures of every size and opacity: each name written in the window at its launch size
// is written, in the same place, in windows larger by factors a font's sizes do not follow
// exactly (the third lamb on the farm map was named at 1024x768 and not at 1920x1080).
TEST_F(DesktopRenderer, ANameShownAtTheLaunchSizeIsShownAtEveryLargerSize) {
    if (!haveFont()) GTEST_SKIP() << "no font";
    std::mt19937 random(3);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    const char* const pictures[] = {"lamb_total",         "barn_map_vege",  "pond_duck", "obj01",
                                    "barn_sheep_bt_03_2", "sheep_scissors", "chimney",   "dudu3"};
    for (int crowd = 0; crowd < 12; ++crowd) {
        SCOPED_TRACE("crowd " + std::to_string(crowd));
        scene->removeAllChildren();
        for (int k = 0; k < 14; ++k) {
            const std::string path = std::string("img/test/") + pictures[k % 8] + ".png";
            placeholder(path, engine::Size(uniform(30, 400), uniform(30, 300)),
                        {uniform(0, kWidth), uniform(0, kHeight)}, k)
                ->setOpacity(static_cast<std::uint8_t>(uniform(60, 255)));
        }
        const auto launch = drawTextsAt(kWidth, kHeight);
        ASSERT_FALSE(launch.empty());
        for (const auto& [w, h] :
             {std::pair{1440, 1080}, std::pair{1600, 1200}, std::pair{2048, 1536}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            const float s = static_cast<float>(h) / kHeight;
            const auto larger = drawTextsAt(w, h);
            ASSERT_EQ(larger.size(), launch.size());
            // Centred in the same room, scaled.
            for (const auto& name : launch) {
                const float cx = (name.bounds.x + name.bounds.w / 2) * s,
                            cy = (name.bounds.y + name.bounds.h / 2) * s;
                EXPECT_TRUE(
                    std::any_of(larger.begin(), larger.end(),
                                [&](const auto& t) {
                                    return std::fabs(t.bounds.x + t.bounds.w / 2 - cx) < 1.5f * s &&
                                           std::fabs(t.bounds.y + t.bounds.h / 2 - cy) < 1.5f * s;
                                }))
                    << "nothing at " << cx << "," << cy;
            }
        }
    }
}

// A picture hidden whole beneath a later one (a popup's card) has no name over the card.
TEST_F(DesktopRenderer, APlaceholderHiddenWholeBeneathAnotherShowsNoName) {
    if (!haveFont()) GTEST_SKIP() << "no font";
    placeholder("img/test/beneath.png", engine::Size(100, 60), {500, 400}, 1);
    placeholder("img/test/card.png", engine::Size(700, 500), {512, 384}, 2);
    auto texts = drawTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].texture, nameTexture("card"));
}

}  // namespace

#else

TEST(DesktopRenderer, SoapBubblesShowAsLightDotsAroundTheirEmitter) {
    GTEST_SKIP() << "the desktop renderer is not built (SDL2 development packages missing)";
}

#endif
