// The desktop drawing of the busiest scene (the barn at Christmas) next to raw SDL drawing of the
// same rectangles: one SDL call per rectangle, same textures and colours, into the same window.
// Once in a window of the picture's own size, once in a 1920x1080 one that shows it scaled
// between bars, as the desktop host does. Run under a display (Xvfb in `make bench`, with a
// screen that holds the larger window); prints its rows of the benchmark table. It fails (exit 1)
// only when a window does not show the picture as its row names.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_game.h"
#include "core/SceneChanges.h"
#include "hosts/desktop/letterbox.h"
#include "hosts/desktop/scene_renderer.h"
#include "hosts/desktop/text_painter.h"

namespace {

using namespace bench;

// Seconds per frame of `draw` over `frames` frames, the drawing finished before the clock stops.
double timeFrames(SDL_Renderer* r, int frames, const std::function<void()>& draw) {
    auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
        draw();
        SDL_RenderPresent(r);
    }
    // SDL may return from a present with work still queued, so reading back one pixel makes it
    // finish that work first. There is one read per call, and its cost is spread over all the
    // frames.
    Uint8 pixel[4];
    SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, pixel, 4);
    return since(t0) / frames;
}

// Replays the recorded rectangles in list order, so overlaps stack as they were recorded. The
// textures are borrowed from the recording and must still be alive.
void raw(SDL_Renderer* r, const std::vector<desktop::SceneRenderer::Drawn>& drawn) {
    // Both drawings share one SDL renderer, so a clip rectangle or blend mode left by the other is
    // replaced here.
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const auto& d : drawn) {
        if (d.texture) {
            // Colour and alpha mods stay on a texture between copies, so they are set for each
            // rectangle, even when neighbours share a texture.
            SDL_SetTextureColorMod(d.texture, d.color.r, d.color.g, d.color.b);
            SDL_SetTextureAlphaMod(d.texture, d.color.a);
            SDL_RenderCopyF(r, d.texture, nullptr, &d.bounds);
        } else {
            SDL_SetRenderDrawColor(r, d.color.r, d.color.g, d.color.b, d.color.a);
            SDL_RenderFillRectF(r, &d.bounds);
        }
    }
}

// The game lays its picture out for the window it launches in; the benchmark launches it at
// the default window's size.
constexpr int kPictureWidth = 1024, kPictureHeight = 768;

// Whether the frame just drawn fills `picture`'s place to its edges and leaves the rest of the
// window black.
bool letterboxed(SDL_Renderer* r, const desktop::Letterbox& picture, int w, int h) {
    SDL_RenderSetViewport(r, nullptr);
    std::vector<Uint8> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0)
        return false;
    auto lit = [&](int x, int y) {
        const Uint8* p = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                  static_cast<std::size_t>(x)) *
                                 4];
        return p[0] || p[1] || p[2];
    };
    long barLit = 0, edgeLit[4] = {0, 0, 0, 0};
    const int x0 = picture.x, x1 = picture.x + picture.width - 1;
    const int y0 = picture.y, y1 = picture.y + picture.height - 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x < x0 || x > x1 || y < y0 || y > y1) {
                barLit += lit(x, y);
                continue;
            }
            edgeLit[0] += x == x0 && lit(x, y);
            edgeLit[1] += x == x1 && lit(x, y);
            edgeLit[2] += y == y0 && lit(x, y);
            edgeLit[3] += y == y1 && lit(x, y);
        }
    // The scene's background reaches every edge of the picture: each is mostly drawn on.
    return barLit == 0 && edgeLit[0] * 2 > picture.height && edgeLit[1] * 2 > picture.height &&
           edgeLit[2] * 2 > picture.width && edgeLit[3] * 2 > picture.width;
}

// A window of `width` x `height` showing the game's launch picture of 1024 x 768 as the desktop
// host shows it: scaled to fit, between bars. Prints its row; false when the window is not what
// the row names.
bool drawRow(const std::string& data, bool quick, int width, int height) {
    const std::string label =
        fmt("desktop drawing, barn at Christmas, %.0fx", width) + fmt("%.0f window", height);
    SDL_Window* window =
        SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (window && !sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        row(label, "not run", std::string("no renderer: ") + SDL_GetError());
        if (window) SDL_DestroyWindow(window);
        return true;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(sdl, &outW, &outH);
    // A window past the screen's edge would draw only the part on it.
    SDL_Rect screen{};
    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &screen);
    bool ok = outW == width && outH == height && screen.w >= width && screen.h >= height;
    if (!ok)
        std::fprintf(stderr,
                     "tuppel-draw-bench: the window took %dx%d on a %dx%d screen, not %dx%d on "
                     "it\n",
                     outW, outH, screen.w, screen.h, width, height);
    std::string note;
    {
        desktop::TextPainter text(sdl);
        desktop::SceneRenderer renderer(sdl, &text);
        Game game(data, date(12, 10));
        game.reach("index_page", 20);
        goToBarn();
        game.reach("barn_main");
        for (int i = 0; i < 120; ++i) game.frame();

        const desktop::Letterbox picture =
            desktop::Letterbox::fit(engine::Director::getInstance()->getVisibleSize(),
                                    kPictureWidth, kPictureHeight, outW, outH);
        const SDL_Rect at{picture.x, picture.y, picture.width, picture.height};
        SDL_RenderSetViewport(sdl, &at);

        std::vector<desktop::SceneRenderer::Drawn> drawn;
        renderer.recordInto(&drawn);
        renderer.render();
        renderer.recordInto(nullptr);
        if (ok && !letterboxed(sdl, picture, outW, outH)) {
            std::fprintf(stderr,
                         "tuppel-draw-bench: the %dx%d window does not show the picture at "
                         "%dx%d+%d+%d between black bars\n",
                         outW, outH, picture.width, picture.height, picture.x, picture.y);
            ok = false;
        }
        SDL_RenderSetViewport(sdl, &at);

        const int frames = quick ? 5 : 300;
        const int rounds = quick ? 1 : 7;
        std::vector<double> ours, theirs, ratios;
        timeFrames(sdl, frames / 5 + 1,
                   [&] { renderer.render(); });  // textures loaded, caches warm
        for (int i = 0; i < rounds; ++i) {
            double a = timeFrames(sdl, frames, [&] { renderer.render(); });
            double b = timeFrames(sdl, frames, [&] { raw(sdl, drawn); });
            ours.push_back(a), theirs.push_back(b), ratios.push_back(a / b);
        }
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const bool scaled = picture.width != kPictureWidth || picture.height != kPictureHeight;
        row(label + fmt(" (%.0f rectangles)", static_cast<double>(drawn.size())),
            fmt("%.3f ms vs raw SDL %.3f ms per frame", median(ours) * 1e3, median(theirs) * 1e3),
            fmt("ratio %.2f (median of %.0f pairs), ", median(ratios), rounds) +
                (info.name ? info.name : "?") + " renderer" +
                (scaled ? fmt("; the picture scaled to %.0fx", picture.width) +
                              fmt("%.0f", picture.height) + fmt(" at x %.0f, ", picture.x) +
                              "bars either side"
                        : std::string()));
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    std::string data = "bench-draw-data";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--quick") {
            quick = true;
        } else if (a == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--data DIR]\n", argv[0]);
            return 2;
        }
    }
    data = std::filesystem::absolute(data).string();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        row("desktop drawing (barn at Christmas)", "not run",
            std::string("no display: ") + SDL_GetError());
        return 0;
    }
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    // As the window draws: a picture scaled is filtered, not blocky.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    bool ok = drawRow(data, quick, kPictureWidth, kPictureHeight);
    ok = drawRow(data, quick, 1920, 1080) && ok;
    std::filesystem::remove_all(data);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return ok ? 0 : 1;
}
