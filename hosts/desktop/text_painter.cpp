#include "text_painter.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/printable.h"
#include "engine/terminal.h"

namespace desktop {

namespace fs = std::filesystem;

namespace {
// Drawn texts kept this many frames after their last use.
constexpr unsigned long kKeepFrames = 120;
constexpr std::size_t kMaxEntries = 1024;
// Font sizes kept open past the frame that drew with them: enough for the sizes a scene uses
// at one window size.
constexpr std::size_t kMaxFonts = 4;

void closeFont(TTF_Font*& f) {
    if (f) TTF_CloseFont(f);
}

bool isFontFile(const fs::path& p) {
    std::string ext = p.extension().string();
    return ext == ".ttc" || ext == ".otf" || ext == ".ttf";
}
}  // namespace

std::string TextPainter::findFont() {
    std::error_code ec;
    // The variable counts only if it names an existing regular file. With the error code passed
    // in, a failed check reads as "no" and does not throw.
    if (const char* env = std::getenv("TUPPEL_FONT"); env && fs::is_regular_file(env, ec))
        return env;
    // Fonts that cover English, Korean and Chinese, in order of preference.
    static const char* const kCandidates[] = {
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Medium.ttc",
        "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
        "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc",
        "/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf",
        "/usr/share/fonts/truetype/arphic/uming.ttc",
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    };
    for (const char* c : kCandidates)
        if (fs::is_regular_file(c, ec)) return c;
    // Any CJK font under the system font folders, then any font at all (Latin at least).
    std::vector<std::string> cjk, any;
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        if (!fs::is_directory(root, ec)) continue;
        // An error while stepping ends the walk of this folder; fonts found so far still count.
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec) || !isFontFile(it->path())) continue;
            std::string name = it->path().filename().string();
            (name.find("CJK") != std::string::npos ? cjk : any).push_back(it->path().string());
        }
    }
    // Directory order is not defined, so sorting makes the choice the same on each run.
    std::sort(cjk.begin(), cjk.end());
    std::sort(any.begin(), any.end());
    if (!cjk.empty()) return cjk.front();
    for (const auto& f : any)
        if (f.find("DejaVuSans.ttf") != std::string::npos) return f;
    return any.empty() ? "" : any.front();
}

TextPainter::TextPainter(SDL_Renderer* renderer)
    : renderer_(renderer), fonts_(kMaxFonts), cache_(kMaxEntries) {
    fontPath_ = findFont();
    if (fontPath_.empty()) {
        engine::writeTerminal(
            engine::TerminalStream::Err,
            "tuppel-desktop: no font found (install fonts-noto-cjk); texts are not drawn\n");
        return;
    }
    if (!font(16)) {
        engine::printToTerminal(
            engine::TerminalStream::Err,
            "tuppel-desktop: cannot open the font %s (%s); texts are not drawn\n",
            engine::shortened(fontPath_).c_str(), engine::shortened(TTF_GetError()).c_str());
        fontPath_.clear();
    }
}

TextPainter::~TextPainter() {
    cache_.forEach([](Text& t) {
        if (t.texture) SDL_DestroyTexture(t.texture);
    });
    fonts_.forEach(closeFont);
}

TTF_Font* TextPainter::font(int pixels) {
    if (TTF_Font** open = fonts_.find(pixels, frame_)) return *open;
    return fonts_.insert(pixels, TTF_OpenFontIndex(fontPath_.c_str(), pixels, 0), frame_);
}

const TextPainter::Text* TextPainter::get(const std::string& text, int pixels, int wrapWidth,
                                          TextAlign align) {
    if (text.empty() || fontPath_.empty()) return nullptr;
    // Done before the key is built, so sizes 1 and 4 share one entry.
    pixels = std::clamp(pixels, 4, 512);
    wrapWidth = std::max(0, wrapWidth);
    Key key{text, pixels, wrapWidth, static_cast<int>(align)};
    // An entry without a texture is an earlier failure and gives null without rendering again.
    if (Text* cached = cache_.find(key, frame_)) return cached->texture ? cached : nullptr;
    Text made;
    if (TTF_Font* f = font(pixels)) {
        // Alignment is a setting of the font, which texts of the same size share, so it is set
        // before each rendering.
        TTF_SetFontWrappedAlign(f, align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                   : align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                                : TTF_WRAPPED_ALIGN_RIGHT);
        // White lets the caller tint the texture with any colour at drawing time, so colour is not
        // part of the key. A wrap width of 0 breaks lines only at newlines.
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(
            f, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapWidth));
        if (s) {
            made.texture = SDL_CreateTextureFromSurface(renderer_, s);
            made.width = s->w;
            made.height = s->h;
            if (made.texture) SDL_SetTextureBlendMode(made.texture, SDL_BLENDMODE_BLEND);
            SDL_FreeSurface(s);
        }
    }
    Text& stored = cache_.insert(key, made, frame_);
    return stored.texture ? &stored : nullptr;
}

void TextPainter::endFrame() {
    // Texts of the frame just drawn stay even past the capacity; older ones go, least recently
    // drawn first.
    const unsigned long drawn = frame_;
    ++frame_;
    const unsigned long staleBefore = frame_ > kKeepFrames ? frame_ - kKeepFrames : 0;
    cache_.evict(staleBefore, drawn, [](Text& t) {
        if (t.texture) SDL_DestroyTexture(t.texture);
    });
    // The drawn texts are textures of their own, so even the frame's fonts may close: one closed
    // here is only opened again when a new text needs its size. Only the count closes fonts,
    // not time: the few a scene uses stay open through a while without new texts.
    fonts_.evict(0, frame_, closeFont);
}

}  // namespace desktop
