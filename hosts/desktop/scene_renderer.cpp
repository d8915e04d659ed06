/*
 * Paints the running scene through SDL each frame. render sets the scale; drawScene flattens the
 * node tree into commands, sorts them and draws them. Shapes in a scene go through quad, which
 * queues triangles until a change of texture or clip makes flush send them. While drawing, the
 * methods tell placement_ which boxes cover others and where the game's texts stand. Names of
 * clips and of pictures without pixels are kept in captions_ and painted last, once all of that is
 * known. The command, clip and caption lists hold one scene's work and are emptied by the next
 * drawScene.
 */
#include "scene_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <typeinfo>

#include "engine/assets.h"
#include "engine/clip_node.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/particle_system.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"
#include "engine/view.h"

namespace desktop {

using engine::AffineTransform;

namespace {

// Stands in for the height of the view when there is no view or it reports no height.
constexpr float kDesignHeight = 768;
// Placeholder name height in design points, and the least height in pixels that stays readable
// in a small window.
constexpr float kCaptionText = 12;
constexpr int kCaptionLeast = 10;
// Room around a name on its backing, in pixels.
constexpr float kCaptionPadX = 3, kCaptionPadY = 1;
// A picture drawn at least this opaque hides the names of what lies beneath it; a colour layer
// (a popup's dimming) from a lower opacity on.
constexpr std::uint8_t kCoveringOpacity = 128;
constexpr std::uint8_t kCoveringLayer = 96;
// Side of the soft dot that stands in for a particle picture, in pixels.
constexpr int kDotSize = 64;

// "a/b/pig.v2.png" gives "pig.v2": only the last extension goes. A name whose only dot comes
// first, such as ".pig", is kept whole.
std::string shortName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The end of a picture's name that still tells it apart ("obj01" of "barn_carrot_obj01"): the
// last words joined by '_' until they hold a letter and four characters.
std::string tailName(const std::string& name) {
    // Each round searches from just before the '_' found last, so the tail grows by one word. For
    // "pig_a_01" the tail "01" has no letter, then "a_01" has one and four characters and is
    // returned. When no tail qualifies the whole name comes back, which drawSprite takes as having
    // no shorter form.
    std::size_t from = name.size();
    while (from > 0) {
        std::size_t cut = name.find_last_of('_', from - 1);
        from = cut == std::string::npos ? 0 : cut;
        std::string tail = name.substr(from == 0 ? 0 : from + 1);
        bool letter = std::any_of(tail.begin(), tail.end(),
                                  [](unsigned char ch) { return std::isalpha(ch) != 0; });
        if (letter && tail.size() >= 4) return tail;
    }
    return name;
}

// What the player may touch: a menu item, or a picture of the game's own kind (its objects are
// pictures that take touches), or anything inside one. Menu items come first.
int touchRank(const engine::Node* node) {
    int rank = 0;
    // The walk goes on up after finding an object of rank 1, since a menu item further up still
    // raises the answer to 2.
    for (const engine::Node* n = node; n; n = n->getParent()) {
        if (dynamic_cast<const engine::MenuItem*>(n)) return 2;
        // typeid compares the exact class, so a plain Sprite does not count and a class derived
        // from it does.
        if (dynamic_cast<const engine::Sprite*>(n) && typeid(*n) != typeid(engine::Sprite))
            rank = 1;
    }
    return rank;
}

// The name the game gave the picture, or the menu item it shows, or "".
const std::string& givenName(const engine::Node* node) {
    const engine::Node* parent = node->getParent();
    // Only the direct parent is asked. The answer may still be empty, and drawSprite then falls
    // back on the picture's file name.
    if (node->getName().empty() && parent && dynamic_cast<const engine::MenuItem*>(parent))
        return parent->getName();
    return node->getName();
}

using Box = LabelPlacement::Box;

// Screen bounds of a node-space rectangle.
Box screenBounds(const AffineTransform& t, float x0, float y0, float x1, float y1) {
    // All four corners are mapped because a turned rectangle can have its extremes at any of them:
    // 10x20 turned by a quarter gives bounds of 20x10. The first corner sets all four limits, so
    // the zeros they start with never stretch the bounds.
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int k = 0; k < 4; ++k) {
        engine::Vec2 p = t.apply({xs[k], ys[k]});
        if (k == 0 || p.x < minX) minX = p.x;
        if (k == 0 || p.x > maxX) maxX = p.x;
        if (k == 0 || p.y < minY) minY = p.y;
        if (k == 0 || p.y > maxY) maxY = p.y;
    }
    return Box{minX, minY, maxX - minX, maxY - minY};
}

Box toBox(const SDL_Rect& r) {
    return Box{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
               static_cast<float>(r.h)};
}

// Boxes that do not meet give a size of 0, not a negative one: spans 0 to 10 and 30 to 40 yield x
// 30 and width 0.
Box common(const Box& a, const Box& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return Box{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Window pixels per design point of a placeholder's name: the window's own, but never so small
// that the name goes below its least readable height.
float captionScale(float viewScale) {
    // The floor is 10/12, about 0.83: a view scale of 0.5 becomes 0.83, while 1.5 stays 1.5.
    return std::max(viewScale, static_cast<float>(kCaptionLeast) / kCaptionText);
}

// A light colour of its own for each name, so neighbouring placeholders stay apart.
SDL_Color pastel(const std::string& name, std::uint8_t alpha) {
    // The colour comes from the name's hash alone, so a name keeps its colour from frame to frame.
    // Each channel takes its own byte of the hash and lands between 200 and 249, light enough for
    // the dark ink of the names.
    std::size_t h = std::hash<std::string>{}(name);
    auto channel = [&](int shift) { return static_cast<Uint8>(200 + ((h >> shift) & 0xff) % 50); };
    return SDL_Color{channel(0), channel(8), channel(16), alpha};
}

Uint8 scaleAlpha(std::uint8_t opacity, float f) {
    return static_cast<Uint8>(std::clamp(opacity * f, 0.0f, 255.0f));
}

// Pixels per node unit (the transform's mean scale).
float pixelScale(const AffineTransform& t) {
    // The square root of the determinant's size: scales of 2 and 8 on the two axes give 4. It is 0
    // for a transform flattened on one axis, which outline has to test before dividing by it.
    return std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
}

// Node space is drawn mirrored when the transform keeps orientation (the screen flips y once).
bool mirrored(const AffineTransform& t) {
    // The screen transform set up in drawScene flips y and so has a negative determinant. A node
    // flipped on one axis turns the sign positive; one flipped on both axes leaves it negative.
    return t.a * t.d - t.b * t.c > 0;
}

AffineTransform translate(float x, float y) {
    return AffineTransform{1, 0, 0, 1, x, y};
}

bool intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE;
}

Uint8 channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// A soap bubble: a clear middle, a light blue-grey rim, a soft edge. White where the colour counts
// most, so that tinting it gives the particle's colour.
SDL_Texture* makeDot(SDL_Renderer* renderer, bool additive) {
    SDL_Texture* dot = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         kDotSize, kDotSize);
    // The caller's slot then stays null, so the next particle system that needs the dot tries to
    // make it again.
    if (!dot) return nullptr;
    std::vector<Uint8> pixels(static_cast<std::size_t>(kDotSize) * kDotSize * 4);
    for (int y = 0; y < kDotSize; ++y)
        for (int x = 0; x < kDotSize; ++x) {
            // Pixel centres mapped to the range -1 to 1: column 0 falls on -0.984 and column 63 on
            // 0.984, so the dot is symmetrical.
            float dx = (x + 0.5f) / kDotSize * 2 - 1, dy = (y + 0.5f) / kDotSize * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float edge = std::clamp((1 - r) / 0.18f, 0.0f, 1.0f);  // soft outer edge
            // The rim is strongest at radius 0.8 and fades out at 0.6 and 1.0, while the edge
            // above stays full up to 0.82 and reaches 0 at 1. The middle therefore has alpha 0.55
            // and the rim 1.
            float rim = std::clamp(1 - std::fabs(r - 0.8f) / 0.2f, 0.0f, 1.0f);
            float alpha = edge * (0.55f + 0.45f * rim);
            float shade = 1 - 0.24f * rim;
            Uint8* px = &pixels[(static_cast<std::size_t>(y) * kDotSize + x) * 4];
            // Blue stays full while red falls a little more than green: at the rim's peak the
            // factors 0.72, 0.76 and 1 give 184, 194 and 255.
            px[0] = channel(shade - 0.04f * rim);
            px[1] = channel(shade);
            px[2] = channel(1);
            px[3] = channel(alpha);
        }
    SDL_UpdateTexture(dot, nullptr, pixels.data(), kDotSize * 4);
    SDL_SetTextureBlendMode(dot, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    return dot;
}

// What is drawn into: the viewport, where the host placed the picture (the whole output unless
// it set one).
SDL_Rect drawnArea(SDL_Renderer* renderer) {
    // SDL gives the viewport in pixels of the render target. Only its size is used by the callers,
    // since what SDL draws is already placed relative to the viewport.
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer, &viewport);
    return viewport;
}

}  // namespace

int SceneRenderer::captionPixels(float viewScale) {
    // A scale of 1.5 gives 18 pixels; a scale of 0.5 would give 6 and is held at 10.
    return std::max(kCaptionLeast, static_cast<int>(std::lround(kCaptionText * viewScale)));
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, TextPainter* text)
    : renderer_(renderer), text_(text) {}

// Engine textures can outlive this object, and their handles are released by the function
// pixelsFor gave them. Clearing the shared flag tells that function to free only its own record
// and leave the SDL texture alone. Particle pictures and dots belong to this object and go here,
// so the SDL renderer must still exist at this point.
SceneRenderer::~SceneRenderer() {
    *alive_ = false;
    for (const auto& [key, texture] : particlePictures_)
        if (texture) SDL_DestroyTexture(texture);
    for (SDL_Texture* dot : dots_)
        if (dot) SDL_DestroyTexture(dot);
}

void SceneRenderer::render() {
    drew_ = true;
    const int outH = drawnArea(renderer_).h;
    auto* director = engine::Director::getInstance();
    float designH = kDesignHeight;
    if (engine::View* view = director->getOpenGLView()) {
        float h = view->getVisibleSize().height;
        if (h > 0) designH = h;
    }
    // Window pixels per design point, taken from the height: 1536 pixels for 768 points give 2. An
    // output without height gets 1, since texts are divided by this scale later.
    viewScale_ = outH > 0 ? static_cast<float>(outH) / designH : 1.0f;

    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    // SDL clears the whole target, not just the viewport, so the bars around the picture turn
    // black too.
    SDL_RenderClear(renderer_);

    lastCommands_ = 0;
    // Looked up once a frame; isSeeThrough reads it for each sprite.
    seeThrough_ = &engine::Assets::instance().section("seeThrough");
    if (director->isInTransition()) {
        // A fade through a colour: the old scene sinks into it, then the new one rises out of it.
        float p = director->getTransitionProgress();
        // The scenes change places at 0.5, exactly when the colour over them is opaque, so the
        // switch is not seen. At 0.25 the old scene lies under half the colour, at 0.75 the new
        // one does.
        engine::Node* shown =
            p < 0.5f ? director->getTransitionOutScene() : director->getRunningScene();
        if (shown) drawScene(shown);
        float alpha = p < 0.5f ? p * 2 : (1 - p) * 2;
        engine::Color3B c = director->getTransition()->getFadeColor();
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b,
                               static_cast<Uint8>(std::clamp(alpha, 0.0f, 1.0f) * 255));
        SDL_RenderFillRect(renderer_, nullptr);
    } else if (engine::Node* scene = director->getRunningScene()) {
        drawScene(scene);
    }
    // Comes last because drawn texts are the painter's textures; drawScene has flushed its batches
    // by now, so no queued triangle still waits for one.
    text_->endFrame();
}

void SceneRenderer::drawScene(engine::Node* scene) {
    const SDL_Rect area = drawnArea(renderer_);
    const int outW = area.w, outH = area.h;
    // Clip numbers in commands and captions are indices into clips_, so these lists are emptied
    // together.
    commands_.clear();
    clips_.clear();
    captions_.clear();
    placement_.clear(captionScale(viewScale_));
    // Names stay on the part of the window the scene is laid out on.
    float sceneW = static_cast<float>(outW);
    // With a view 1024 points wide at scale 1 in a 1280 pixel output, names keep to the left 1024
    // pixels. Without a usable view width the whole output counts.
    if (engine::View* view = engine::Director::getInstance()->getOpenGLView())
        if (float w = view->getVisibleSize().width; w > 0)
            sceneW = std::min(sceneW, w * viewScale_);
    screen_ = Box{0, 0, sceneW, static_cast<float>(outH)};
    // Design points (y up) to window pixels (y down).
    AffineTransform screen{viewScale_, 0, 0, -viewScale_, 0, static_cast<float>(outH)};
    // A clip of -1 means no clip; values from 0 on index clips_.
    collect(scene, screen, -1);
    // Higher global z later; equal ones keep drawing order.
    std::stable_sort(commands_.begin(), commands_.end(),
                     [](const Command& a, const Command& b) { return a.globalZ < b.globalZ; });
    // Equals neither -1 nor an index, so the first command always sets the renderer's clip instead
    // of trusting what was left there.
    currentClip_ = -2;
    // The counter is a member because addCover and addCaption store it. It counts positions after
    // the sort, so "drawn later" means the same to placement_ as it does on screen.
    for (drawOrder_ = 0; drawOrder_ < commands_.size(); ++drawOrder_) draw(commands_[drawOrder_]);
    // Names wait until every command has run: a cover or text from the last command can still take
    // a name's place.
    drawCaptions();
    // The last batch has to go out before the clip it was queued under is removed.
    flush();
    SDL_RenderSetClipRect(renderer_, nullptr);
    lastCommands_ += commands_.size();
}

void SceneRenderer::collect(engine::Node* node, const AffineTransform& parent, int clip) {
    // An invisible node takes its whole subtree with it. An opacity of 0, tested further down,
    // drops only the node's own command and its children are still visited.
    if (!node->isVisible()) return;
    AffineTransform t = parent.concat(node->getNodeToParentTransform());
    float squash = node->getTurnSquash();
    if (squash != 1) {
        // A card turning about its vertical axis: narrower about its centre, children with it.
        float cx = node->getContentSize().width / 2;
        // The rightmost transform applies first: move the centre to 0, squeeze, move back. A node
        // 100 wide with squash 0.5 has its edges at 0 and 100 go to 25 and 75.
        t = t.concat(translate(cx, 0))
                .concat(AffineTransform{squash, 0, 0, 1, 0, 0})
                .concat(translate(-cx, 0));
    }

    // The first matching type decides, and draw relies on it for its casts. A node of no listed
    // type adds no command, so the kind set for it is never read, but its children are collected.
    Kind kind;
    bool draws = true;
    if (dynamic_cast<engine::Sprite*>(node))
        kind = Kind::Sprite;
    else if (auto* system = dynamic_cast<engine::ParticleSystem*>(node))
        draws = system->getParticleCount() > 0, kind = Kind::Particles;
    else if (dynamic_cast<engine::LayerColor*>(node))
        kind = Kind::Color;
    else if (dynamic_cast<engine::Label*>(node))
        kind = Kind::Label;
    else if (dynamic_cast<engine::ClipNode*>(node))
        kind = Kind::Clip;
    else
        draws = false, kind = Kind::Sprite;

    int childClip = clip;
    if (auto* scroll = dynamic_cast<engine::ScrollView*>(node);
        scroll && scroll->isClippingToBounds()) {
        const engine::Size& v = scroll->getViewSize();
        engine::Rect box = engine::applyToRect(engine::Rect(0, 0, v.width, v.height), t);
        // Rounded outwards to whole pixels so that a partly covered pixel column is not cut off:
        // 10.4 to 20.2 becomes x 10 and width 11.
        SDL_Rect r{static_cast<int>(std::floor(box.getMinX())),
                   static_cast<int>(std::floor(box.getMinY())), 0, 0};
        r.w = static_cast<int>(std::ceil(box.getMaxX())) - r.x;
        r.h = static_cast<int>(std::ceil(box.getMaxY())) - r.y;
        // A scroll view inside another may show only what both let through. When they do not meet,
        // the clip becomes an empty rectangle, which flush recognises.
        if (clip >= 0 && !intersect(clips_[clip], r, r)) r = SDL_Rect{0, 0, 0, 0};
        clips_.push_back(r);
        // Only the children get the new clip; the scroll view's own command below keeps the one it
        // was called with.
        childClip = static_cast<int>(clips_.size()) - 1;
    }

    const auto children = node->getChildren();
    auto it = children.begin();
    // Children below zero are drawn before their parent and the others after it. The first child
    // at zero or above ends this loop, so the split holds only while getChildren is ordered by
    // local z.
    for (; it != children.end() && (*it)->getLocalZOrder() < 0; ++it) collect(*it, t, childClip);
    if (draws && node->getOpacity() > 0)
        commands_.push_back({node->getGlobalZOrder(), kind, node, t, clip});
    for (; it != children.end(); ++it) collect(*it, t, childClip);
}

void SceneRenderer::draw(const Command& c) {
    useClip(c.clip);
    // The casts are unchecked: they are right because collect set the kind from the node's dynamic
    // type.
    switch (c.kind) {
        case Kind::Sprite:
            drawSprite(c, *static_cast<const engine::Sprite*>(c.node));
            break;
        case Kind::Color:
            drawColor(c, *static_cast<const engine::LayerColor*>(c.node));
            break;
        case Kind::Label:
            drawLabel(c, *static_cast<const engine::Label*>(c.node));
            break;
        case Kind::Clip:
            drawClip(c, *static_cast<const engine::ClipNode*>(c.node));
            break;
        case Kind::Particles:
            drawParticles(c, *static_cast<const engine::ParticleSystem*>(c.node));
            break;
    }
}

void SceneRenderer::drawSprite(const Command& c, const engine::Sprite& s) {
    engine::Texture* texture = s.getTexture();
    const engine::Size& size = s.getContentSize();
    if (!texture || size.width <= 0 || size.height <= 0) return;
    int pw = 0, ph = 0;
    SDL_Texture* pixels = pixelsFor(texture, &pw, &ph);
    // A see-through or faint picture does not count as a cover, since names beneath it can still
    // be read. The cover is noted even when the picture is missing, because its placeholder hides
    // things just as well.
    const bool seeThrough = isSeeThrough(s.getPicturePath());
    if (!seeThrough && s.getOpacity() >= kCoveringOpacity)
        addCover(c, 0, 0, size.width, size.height);
    if (!pixels) {
        drawPlaceholder(c.transform, size.width, size.height, s.getOpacity(), s.getPicturePath(),
                        seeThrough);
        // The name the game gave it, else its picture's, with a shorter ending to fall back on.
        std::string name = givenName(&s), brief;
        if (name.empty()) {
            name = shortName(s.getPicturePath());
            brief = tailName(name);
            // An empty short form measures as size 0, which placement takes as none. A name the
            // game gave gets no short form either.
            if (brief == name) brief.clear();
        }
        addCaption(c, 0, 0, size.width, size.height, std::move(name), std::move(brief), false,
                   s.getOpacity());
        return;
    }
    // The texture rectangle is in the picture's points, origin at its top-left.
    engine::Size full = texture->getContentSize();
    // Texture rectangles are in points, so they are divided by the size in points: 50 of 100
    // points is 0.5 even when the file has 200 pixels. The pixel size serves only when the points
    // are unknown.
    float tw = full.width > 0 ? full.width : static_cast<float>(pw);
    float th = full.height > 0 ? full.height : static_cast<float>(ph);
    const engine::Rect& r = s.getTextureRect();
    float uL = r.getMinX() / tw, uR = r.getMaxX() / tw;
    float vT = r.getMinY() / th, vB = r.getMaxY() / th;
    if (s.isFlippedX()) std::swap(uL, uR);
    if (s.isFlippedY()) std::swap(vT, vB);
    const engine::Color3B& col = s.getColor();
    // vB goes with the lower edge and vT with the upper one: node y grows upwards while texture
    // rows run downwards.
    quad(c.transform, 0, 0, size.width, size.height, pixels, uL, vB, uR, vT,
         SDL_Color{col.r, col.g, col.b, s.getOpacity()});
}

void SceneRenderer::drawColor(const Command& c, const engine::LayerColor& l) {
    const engine::Size& size = l.getContentSize();
    engine::Color4B col = l.getColor4B();
    quad(c.transform, 0, 0, size.width, size.height, nullptr, 0, 0, 0, 0,
         SDL_Color{col.r, col.g, col.b, col.a});
    // A dimming layer shuts off the names of what lies under it; a fainter tint leaves them
    // standing.
    if (col.a >= kCoveringLayer) addCover(c, 0, 0, size.width, size.height);
}

void SceneRenderer::drawLabel(const Command& c, const engine::Label& l) {
    const engine::Size& box = l.getContentSize();
    const engine::Color3B& col = l.getColor();
    SDL_Color tint{col.r, col.g, col.b, l.getOpacity()};
    const std::string& str = l.getString();

    if (l.isCharMap()) {
        int iw = 0, ih = 0;
        engine::Texture* texture = l.getTexture();
        SDL_Texture* pixels = texture ? pixelsFor(texture, &iw, &ih) : nullptr;
        float cw = static_cast<float>(l.getItemWidth()), ch = static_cast<float>(l.getItemHeight());
        engine::Size picture = texture ? texture->getContentSize() : engine::Size();
        // The picture must hold at least one whole cell; this also keeps columns from being 0, by
        // which the cell number is divided below.
        if (pixels && cw > 0 && ch > 0 && picture.width >= cw && picture.height >= ch) {
            int columns = static_cast<int>(picture.width / cw);
            for (std::size_t k = 0; k < str.size(); ++k) {
                // A character with no cell keeps its place but shows nothing.
                int cell = l.cellForChar(static_cast<unsigned char>(str[k]));
                if (cell < 0) continue;
                // Cells run left to right, then down. With 10 columns, cell 12 is column 2 of row
                // 1; with cells 16 wide in a picture of 160, u0 is 0.2.
                float u0 = (cell % columns) * cw / picture.width,
                      v0 = (cell / columns) * ch / picture.height;
                float u1 = u0 + cw / picture.width, v1 = v0 + ch / picture.height;
                float x = static_cast<float>(k) * cw;
                quad(c.transform, x, 0, x + cw, ch, pixels, u0, v1, u1, v0, tint);
            }
            if (!str.empty())
                placement_.addText(
                    screenBounds(c.transform, 0, 0, static_cast<float>(str.size()) * cw, ch));
            return;
        }
        // No picture: the digits as plain text in the label's box.
        if (const TextPainter::Text* t = text_->get(
                str, static_cast<int>(std::lround(ch * 0.8f * viewScale_)), 0, TextAlign::Center)) {
            // The painter measures in window pixels and the transform scales by viewScale_ again,
            // so the size is first divided by it: 30 pixels at scale 2 are 15 node units.
            float w = t->width / viewScale_, h = t->height / viewScale_;
            float x = (box.width - w) / 2, y = (box.height - h) / 2;
            drawText(c.transform, *t, x, y, w, h, tint);
            placement_.addText(screenBounds(c.transform, x, y, x + w, y + h));
        }
        return;
    }

    const engine::Size& dims = l.getDimensions();
    bool boxed = dims.width > 0;
    TextAlign align = l.getHorizontalAlignment() == engine::TextHAlignment::LEFT ? TextAlign::Left
                      : l.getHorizontalAlignment() == engine::TextHAlignment::CENTER
                          ? TextAlign::Center
                          : TextAlign::Right;
    // Rendered at the size it has in the window, not at the design size and then stretched, so it
    // stays sharp. The wrap width is scaled the same way; 0 leaves a label without a box
    // unwrapped.
    int px = static_cast<int>(std::lround(l.getSystemFontSize() * viewScale_));
    int wrap = boxed ? static_cast<int>(std::lround(dims.width * viewScale_)) : 0;
    const TextPainter::Text* t = text_->get(str, px, wrap, align);
    if (!t) return;
    float w = t->width / viewScale_, h = t->height / viewScale_;
    float x, y;
    if (boxed) {
        // A box with a width but no height of its own takes the label's content height. y counts
        // from the bottom: text 30 high in a box of 40 stands at 10 for top, 5 for centre and 0
        // for bottom.
        float bw = dims.width, bh = dims.height > 0 ? dims.height : box.height;
        x = align == TextAlign::Left ? 0 : align == TextAlign::Center ? (bw - w) / 2 : bw - w;
        y = l.getVerticalAlignment() == engine::TextVAlignment::TOP      ? bh - h
            : l.getVerticalAlignment() == engine::TextVAlignment::CENTER ? (bh - h) / 2
                                                                         : 0;
    } else {
        // The content size is an estimate: put the real text so that the anchors coincide.
        engine::Vec2 a = l.getAnchorPoint();
        // With an anchor of 0.5, an estimate of 100 and a real width of 80, x is 10 and the middle
        // stays at 50. With an anchor of 1, x is 20 and the right edge stays at 100.
        x = a.x * box.width - a.x * w;
        y = a.y * box.height - a.y * h;
    }
    drawText(c.transform, *t, x, y, w, h, tint);
    // A fully transparent text is not reported, so it keeps no name away from its place.
    if (tint.a > 0) placement_.addText(screenBounds(c.transform, x, y, x + w, y + h));
}

void SceneRenderer::drawClip(const Command& c, const engine::ClipNode& n) {
    engine::Size stage = n.getInfo().stage;
    if (stage.width <= 0 || stage.height <= 0) return;
    // The stage hangs down and right from the node's position.
    std::string name = shortName(n.getFile());
    // The fill has a quarter of the node's opacity and the frame nine tenths, so what lies behind
    // the stage shows through while its border stays clear.
    quad(c.transform, 0, -stage.height, stage.width, 0, nullptr, 0, 0, 0, 0,
         pastel(name, scaleAlpha(n.getOpacity(), 0.25f)));
    outline(c.transform, 0, -stage.height, stage.width, 0, 1.5f,
            SDL_Color{40, 90, 160, scaleAlpha(n.getOpacity(), 0.9f)});
    std::string caption = name;
    // Each current movie label adds a line under the file's name. The bare name is the shorter
    // form, offered only when there is such a line.
    for (const auto& [movie, label] : n.currentLabels()) caption += "\n" + movie + ": " + label;
    addCaption(c, 0, -stage.height, stage.width, 0, caption, caption == name ? "" : name, true,
               n.getOpacity());
}

void SceneRenderer::drawParticles(const Command& c, const engine::ParticleSystem& p) {
    SDL_Texture* texture = particleTexture(p);
    if (!texture) return;
    const engine::AffineTransform frameToNode = p.getParticleFrameToNodeTransform();
    // The node's opacity is multiplied into each particle's own alpha below.
    const float opacity = p.getOpacity() / 255.0f;
    for (const engine::ParticleSystem::Particle& particle : p.getParticles()) {
        float half = particle.size / 2;
        if (half <= 0) continue;
        engine::Vec2 at = engine::ParticleSystem::particlePosition(particle, frameToNode);
        // An emitter scaled to nothing has no inverse: such particles are nowhere.
        if (!std::isfinite(at.x) || !std::isfinite(at.y)) continue;
        // Each particle gets its own transform with its centre at the origin, so the turn below is
        // about that centre and the quad runs from -half to half.
        AffineTransform t = c.transform.concat(translate(at.x, at.y));
        if (particle.rotation != 0) {
            // Degrees clockwise, as nodes turn.
            float rad = -particle.rotation * 3.14159265f / 180;
            // The angle is negated because node y points up: 90 degrees gives a sine of -1 and
            // carries a point on the right to the bottom.
            float cs = std::cos(rad), sn = std::sin(rad);
            t = t.concat(AffineTransform{cs, sn, -sn, cs, 0, 0});
        }
        const auto& col = particle.color;
        // One system uses one texture, so its particles are queued together without a flush
        // between them.
        quad(t, -half, -half, half, half, texture, 0, 1, 1, 0,
             SDL_Color{channel(col.r), channel(col.g), channel(col.b), channel(col.a * opacity)});
    }
}

SDL_Texture* SceneRenderer::particleTexture(const engine::ParticleSystem& p) {
    const bool additive = p.isAdditive();
    const std::string& picture = p.getTextureFile();
    if (!picture.empty()) {
        // The blend mode belongs to the SDL texture, so a picture used both ways needs two
        // textures and the mode is part of the key.
        auto key = std::make_pair(picture, additive);
        auto it = particlePictures_.find(key);
        if (it == particlePictures_.end()) {
            SDL_Texture* texture = nullptr;
            std::string file = engine::Assets::instance().fullPath(picture);
            engine::Size size;
            // Checked as every other picture is, before it is decoded; refused, it draws as dots.
            const engine::Assets::PictureCheck check =
                file.empty() ? engine::Assets::PictureCheck::Unreadable
                             : engine::Assets::instance().checkPicture(file, size);
            // Every other result goes on to the loader if a file was found, and a failure there is
            // logged. A file that was not found is left out silently.
            if (check == engine::Assets::PictureCheck::TooLarge) {
                if (reportedBroken_.insert(picture).second)
                    engine::log("picture too large: %s (%.0fx%.0f; the largest is %dx%d)",
                                picture.c_str(), static_cast<double>(size.width),
                                static_cast<double>(size.height),
                                engine::Assets::instance().largestWidth(),
                                engine::Assets::instance().largestHeight());
            } else if (!file.empty()) {
                texture = IMG_LoadTexture(renderer_, file.c_str());
                if (texture)
                    SDL_SetTextureBlendMode(texture,
                                            additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
                else if (reportedBroken_.insert(picture).second)
                    engine::log("picture unreadable: %s (%s)", picture.c_str(), IMG_GetError());
            }
            // A null is stored as well, so a refused or unreadable picture is tried once and not
            // again every frame.
            it = particlePictures_.emplace(key, texture).first;
        }
        if (it->second) return it->second;
    }
    // A reference to the slot, so the new dot is kept for later frames; there is one for each
    // blend mode.
    SDL_Texture*& dot = dots_[additive ? 1 : 0];
    if (!dot) dot = makeDot(renderer_, additive);
    return dot;
}

bool SceneRenderer::isSeeThrough(const std::string& path) const {
    // Only the presence of the path as a key counts, not the value under it. Without a usable
    // section no picture is see-through.
    return seeThrough_ && seeThrough_->isObject() &&
           seeThrough_->find(path.data(), path.data() + path.size()) != nullptr;
}

void SceneRenderer::drawPlaceholder(const AffineTransform& t, float w, float h,
                                    std::uint8_t opacity, const std::string& path,
                                    bool seeThrough) {
    std::string name = shortName(path);
    // A see-through picture gets just its frame, so what lies beneath stays visible as it would
    // under the real one.
    if (!seeThrough) quad(t, 0, 0, w, h, nullptr, 0, 0, 0, 0, pastel(name, opacity));
    outline(t, 0, 0, w, h, 1.0f, SDL_Color{110, 110, 110, opacity});
}

void SceneRenderer::addCover(const Command& c, float x0, float y0, float x1, float y1) {
    LabelPlacement::Box r = screenBounds(c.transform, x0, y0, x1, y1);
    // Cut to the clip, so a picture scrolled partly out of view keeps names away only where it
    // shows.
    if (c.clip >= 0) r = common(r, toBox(clips_[c.clip]));
    placement_.addCover(r, drawOrder_);
}

void SceneRenderer::addCaption(const Command& c, float x0, float y0, float x1, float y1,
                               std::string text, std::string brief, bool clipStyle,
                               std::uint8_t opacity) {
    if (opacity == 0) return;
    LabelPlacement::Box box = screenBounds(c.transform, x0, y0, x1, y1);
    // A box shrunk to nothing (a balloon scaled to 0) has no name to show.
    if (box.w < 2 || box.h < 2) return;
    // The box is stored uncut together with its clip number; drawCaptions works out from the clip
    // where the name may stand.
    captions_.push_back(Caption{std::move(text), std::move(brief), box, c.clip, drawOrder_,
                                touchRank(c.node), clipStyle, opacity});
}

void SceneRenderer::drawCaptions() {
    if (captions_.empty()) return;
    // Names are laid out as measured at the design size and scaled with the window, so one that
    // finds room at one size finds the same room at any larger one (a font's widths do not
    // scale exactly with its size); each is drawn at the window's own size into that room.
    const float scale = captionScale(viewScale_);
    const int designPx = static_cast<int>(kCaptionText);
    auto measure = [&](const std::string& text, TextAlign align) {
        LabelPlacement::Size size;
        // Size 0 is how a missing short form is passed on to placement.
        if (text.empty()) return size;
        if (const TextPainter::Text* t = text_->get(text, designPx, 0, align)) {
            // A text 40 wide with 3 of padding on each side is 46, and 92 at scale 2.
            size.w = (static_cast<float>(t->width) + 2 * kCaptionPadX) * scale;
            size.h = (static_cast<float>(t->height) + 2 * kCaptionPadY) * scale;
        }
        return size;
    };
    // Adds exactly one name per caption in the same order, because the answers below refer to
    // names by that index. Skipping a caption here would give later ones the wrong text.
    for (const Caption& caption : captions_) {
        const TextAlign align = caption.clipStyle ? TextAlign::Left : TextAlign::Center;
        LabelPlacement::Box bounds = screen_;
        if (caption.clip >= 0) bounds = common(bounds, toBox(clips_[caption.clip]));
        placement_.addName({caption.box, bounds, caption.order, caption.touchable,
                            caption.clipStyle, measure(caption.text, align),
                            measure(caption.brief, align)});
    }
    const int px = captionPixels(viewScale_);
    for (const LabelPlacement::Placed& placed : placement_.place()) {
        const Caption& caption = captions_[placed.name];
        const TextAlign align = caption.clipStyle ? TextAlign::Left : TextAlign::Center;
        const TextPainter::Text* t =
            text_->get(placed.brief ? caption.brief : caption.text, px, 0, align);
        if (!t) continue;
        const LabelPlacement::Box& at = placed.at;
        // A name keeps the clip of its thing, so neither backing nor text shows outside its scroll
        // view.
        useClip(caption.clip);
        const bool touch = caption.touchable > 0;
        // The place is already in window pixels, hence the identity transform. What the player can
        // touch gets a yellow backing, the rest a near-white one.
        quad(AffineTransform{1, 0, 0, 1, 0, 0}, at.x, at.y, at.x + at.w, at.y + at.h, nullptr, 0, 0,
             0, 0,
             touch ? SDL_Color{255, 238, 160, scaleAlpha(caption.opacity, 0.9f)}
                   : SDL_Color{250, 250, 250, scaleAlpha(caption.opacity, 0.82f)});
        // The text at its own size, made smaller only where it came out wider than its room.
        const float roomW = at.w - 2 * kCaptionPadX * scale,
                    roomH = at.h - 2 * kCaptionPadY * scale;
        const float tw = static_cast<float>(t->width), th = static_cast<float>(t->height);
        // Never above 1, so text is not enlarged. Text 88 wide in room for 80 is drawn at 80/88 of
        // its size, in both directions so that its shape holds.
        const float fit = std::min({1.0f, roomW / tw, roomH / th});
        const float w = tw * fit, h = th * fit;
        const float tx =
            at.x + kCaptionPadX * scale + (align == TextAlign::Left ? 0 : (roomW - w) / 2);
        const float ty = at.y + kCaptionPadY * scale + (roomH - h) / 2;
        SDL_Color ink = caption.clipStyle ? SDL_Color{20, 50, 110, caption.opacity}
                                          : SDL_Color{40, 40, 40, caption.opacity};
        // y runs down here, so v goes from 0 to 1, the other way round than for quads in node
        // space.
        quad(AffineTransform{1, 0, 0, 1, 0, 0}, tx, ty, tx + w, ty + h, t->texture, 0, 0, 1, 1,
             ink);
    }
}

void SceneRenderer::drawText(const AffineTransform& t, const TextPainter::Text& text, float x,
                             float y, float w, float h, SDL_Color color) {
    // Mirrored nodes keep their texts readable.
    bool flip = mirrored(t);
    // Swapping u from left to right undoes the mirroring, while the quad itself stays where the
    // node puts it.
    quad(t, x, y, x + w, y + h, text.texture, flip ? 1.0f : 0.0f, 1, flip ? 0.0f : 1.0f, 0, color);
}

void SceneRenderer::quad(const AffineTransform& t, float x0, float y0, float x1, float y1,
                         SDL_Texture* tex, float u0, float v0, float u1, float v1,
                         SDL_Color color) {
    if (color.a == 0) return;
    // Consecutive quads with one texture share a draw call; null, meaning plain colour, counts as
    // a texture too. Another one forces out what is queued, which keeps the painting order.
    if (tex != batchTexture_) {
        flush();
        batchTexture_ = tex;
    }
    int base = static_cast<int>(vertices_.size());
    const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int k = 0; k < 4; ++k) {
        engine::Vec2 p = t.apply({xs[k], ys[k]});
        vertices_.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, color, SDL_FPoint{us[k], vs[k]}});
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2. The second quad of a batch has
    // base 4 and adds 4, 5, 6 and 4, 6, 7.
    for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
    // When a record is wanted, each quad is noted as it is queued, with its bounds in window
    // pixels; a quad whose clip turns out empty is noted as well.
    if (record_) {
        float minX = vertices_[base].position.x, maxX = minX;
        float minY = vertices_[base].position.y, maxY = minY;
        for (int k = 1; k < 4; ++k) {
            const SDL_FPoint& p = vertices_[base + k].position;
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        record_->push_back(Drawn{tex, SDL_FRect{minX, minY, maxX - minX, maxY - minY}, color});
    }
}

void SceneRenderer::outline(const AffineTransform& t, float x0, float y0, float x1, float y1,
                            float pixels, SDL_Color color) {
    float ps = pixelScale(t);
    // A flattened box has no width to draw, and the line width below is divided by this scale.
    if (ps <= 0) return;
    // About `pixels` design points wide on screen, at least one pixel, at most half the box.
    float b = std::max(1.0f, pixels * viewScale_) / ps;
    // Limited to half of each side, so opposite strips of a very small box meet in the middle and
    // do not cross.
    float bx = std::min(b, std::fabs(x1 - x0) / 2), by = std::min(b, std::fabs(y1 - y0) / 2);
    quad(t, x0, y0, x1, y0 + by, nullptr, 0, 0, 0, 0, color);
    quad(t, x0, y1 - by, x1, y1, nullptr, 0, 0, 0, 0, color);
    // The side strips stop short of the top and bottom ones: overlapping corners would be blended
    // twice and look darker when the colour is translucent.
    quad(t, x0, y0 + by, x0 + bx, y1 - by, nullptr, 0, 0, 0, 0, color);
    quad(t, x1 - bx, y0 + by, x1, y1 - by, nullptr, 0, 0, 0, 0, color);
}

void SceneRenderer::useClip(int clip) {
    if (clip == currentClip_) return;
    // What is queued belongs to the old clip, so it goes out before either currentClip_ or the
    // renderer changes.
    flush();
    currentClip_ = clip;
    if (clip < 0)
        SDL_RenderSetClipRect(renderer_, nullptr);
    else
        SDL_RenderSetClipRect(renderer_, &clips_[clip]);
}

void SceneRenderer::flush() {
    if (!indices_.empty()) {
        // Triangles queued under an empty clip are dropped here and never reach the renderer.
        bool empty =
            currentClip_ >= 0 && (clips_[currentClip_].w <= 0 || clips_[currentClip_].h <= 0);
        if (!empty)
            SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(),
                               static_cast<int>(vertices_.size()), indices_.data(),
                               static_cast<int>(indices_.size()));
    }
    // Emptied in either case, so dropped triangles do not turn up in the next batch; the vectors
    // keep their memory for it.
    vertices_.clear();
    indices_.clear();
}

SDL_Texture* SceneRenderer::pixelsFor(engine::Texture* texture, int* w, int* h) {
    // w and h are left untouched on this path, so callers set them beforehand.
    if (texture->isMissing()) return nullptr;
    auto* image = static_cast<Image*>(texture->getHandle());
    if (!image) {
        // The record is attached to the engine texture even when loading fails. Its null texture
        // then answers later calls, and the file is not opened again each frame.
        image = new Image();
        std::string file = engine::Assets::instance().fullPath(texture->getPath());
        if (!file.empty()) image->texture = IMG_LoadTexture(renderer_, file.c_str());
        if (image->texture) {
            SDL_SetTextureBlendMode(image->texture, SDL_BLENDMODE_BLEND);
            SDL_QueryTexture(image->texture, nullptr, nullptr, &image->w, &image->h);
        } else if (reportedBroken_.insert(texture->getPath()).second) {
            engine::log("picture unreadable: %s (%s)", texture->getPath().c_str(), IMG_GetError());
        }
        // Copied into the function by value: the flag must still be readable when the engine
        // texture lets go of its handle after this renderer is gone.
        std::shared_ptr<bool> alive = alive_;
        texture->setHandle(image, [alive](void* p) {
            auto* img = static_cast<Image*>(p);
            if (*alive && img->texture) SDL_DestroyTexture(img->texture);
            delete img;
        });
    }
    *w = image->w;
    *h = image->h;
    return image->texture;
}

}  // namespace desktop
