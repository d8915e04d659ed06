// The desktop drawing of the busiest scene (the barn at Christmas) next to raw SDL drawing of the
// same rectangles: one SDL call per rectangle, same textures and colours, into the same window.
// Run under a display (Xvfb in `make bench`); prints its rows of the benchmark table.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_game.h"
#include "core/SceneChanges.h"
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
    // The folder is scratch space: Game empties it before launch and main removes it at the end,
    // so `--data` must name one whose content can go.
    data = std::filesystem::absolute(data).string();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        row("desktop drawing (barn at Christmas)", "not run",
            std::string("no display: ") + SDL_GetError());
        // A machine without a display still gets its table row, and the exit code 0 lets a calling
        // script carry on.
        return 0;
    }
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    SDL_Window* window =
        SDL_CreateWindow("bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768, 0);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (window && !sdl) sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        row("desktop drawing (barn at Christmas)", "not run",
            std::string("no renderer: ") + SDL_GetError());
        return 0;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    {
        // This block ends before SDL_DestroyRenderer, so the game, the scene renderer and the text
        // painter are gone while the SDL renderer they draw with still exists.
        desktop::TextPainter text(sdl);
        desktop::SceneRenderer renderer(sdl, &text);
        Game game(data, date(12, 10));
        game.reach("index_page", 20);
        goToBarn();
        game.reach("barn_main");
        for (int i = 0; i < 120; ++i) game.frame();

        std::vector<desktop::SceneRenderer::Drawn> drawn;
        // One render fills the list, and the null afterwards keeps recording out of the timed
        // runs. No game frame runs from here on, so both sides draw the same still scene.
        renderer.recordInto(&drawn);
        renderer.render();
        renderer.recordInto(nullptr);

        const int frames = quick ? 5 : 300;
        const int rounds = quick ? 1 : 7;
        std::vector<double> ours, theirs, ratios;
        timeFrames(sdl, frames / 5 + 1,
                   [&] { renderer.render(); });  // textures loaded, caches warm
        // Each round times the two drawings back to back, so a slow spell of the machine tends to
        // hit both and largely cancels in their ratio.
        for (int i = 0; i < rounds; ++i) {
            double a = timeFrames(sdl, frames, [&] { renderer.render(); });
            double b = timeFrames(sdl, frames, [&] { raw(sdl, drawn); });
            ours.push_back(a), theirs.push_back(b), ratios.push_back(a / b);
        }
        // Takes a copy, so sorting leaves the caller's list alone. The list must not be empty;
        // with 7 rounds it picks index 3, the true middle.
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        // The ratio is the median of the per-round ratios, so it can differ slightly from the
        // quotient of the two medians printed beside it. Above 1 means the game's renderer is
        // slower than raw SDL.
        row(fmt("desktop drawing, barn at Christmas (%.0f rectangles)",
                static_cast<double>(drawn.size())),
            fmt("%.3f ms vs raw SDL %.3f ms per frame", median(ours) * 1e3, median(theirs) * 1e3),
            fmt("ratio %.2f (median of %.0f pairs), ", median(ratios), rounds) +
                (info.name ? info.name : "?") + " renderer");
    }
    std::filesystem::remove_all(data);
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    return 0;
}
