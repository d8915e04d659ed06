// TextPainter: finds a system font that covers Latin, Korean and Chinese, and turns texts into
// white textures (tinted when drawn), cached while they keep being drawn; once the cache is full,
// the texts drawn least recently go first. Of the font's sizes only the few drawn last stay open.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <tuple>

#include "recent_cache.h"

namespace desktop {

enum class TextAlign { Left, Center, Right };

class TextPainter {
public:
    explicit TextPainter(SDL_Renderer* renderer);
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // The font file in use ("" when none was found: texts are then not drawn).
    const std::string& fontPath() const { return fontPath_; }

    struct Text {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // pixels
    };
    // `text` at `pixels` high, wrapped at `wrapWidth` pixels (0: only at line breaks). Null for an
    // empty text or without a font. Valid until the next endFrame().
    const Text* get(const std::string& text, int pixels, int wrapWidth, TextAlign align);
    // Forgets texts not drawn for a while, and closes the font at sizes not drawn lately.
    void endFrame();
    // Font sizes open now: no more than a few once a frame has ended.
    std::size_t openFonts() const { return fonts_.size(); }

    // The first existing candidate font, or "".
    static std::string findFont();

private:
    TTF_Font* font(int pixels);
    using Key = std::tuple<std::string, int, int, int>;
    SDL_Renderer* renderer_;
    std::string fontPath_;
    // By pixel size. An open size costs megabytes with a large font, and a window being resized
    // reaches a new size at nearly every step.
    RecentCache<int, TTF_Font*> fonts_;
    RecentCache<Key, Text> cache_;
    unsigned long frame_ = 0;
};

}  // namespace desktop
