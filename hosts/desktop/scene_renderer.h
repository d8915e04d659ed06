// SceneRenderer: draws the director's stage into an SDL window each frame. It walks the running
// scene in drawing order (children below z 0, the node, the rest), sorts the result by global z,
// and draws pictures, colour layers, labels, clip boxes and living particles through their full
// transforms. Missing pictures show as placeholders of their size and clips as boxes of their
// stage, so every button can be seen; particles without a picture show as soft round dots. The
// placeholders' names are written last, over everything, on a backing, where LabelPlacement puts
// them.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/geometry.h"
#include "label_placement.h"
#include "text_painter.h"

namespace Json {
class Value;
}

namespace engine {
class ClipNode;
class Label;
class LayerColor;
class Node;
class ParticleSystem;
class Sprite;
class Texture;
}  // namespace engine

namespace desktop {

class SceneRenderer : public engine::Renderer {
public:
    SceneRenderer(SDL_Renderer* renderer, TextPainter* text);
    ~SceneRenderer() override;
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Draws the stage into the back buffer, within the renderer's viewport (the caller presents
    // it).
    void render() override;
    // Whether render() ran since the flag was last cleared.
    bool drewFrame() const { return drew_; }
    void clearDrewFrame() { drew_ = false; }
    // Draw commands of the last frame (for the benchmark's report).
    std::size_t lastCommandCount() const { return lastCommands_; }
    // For the drawing benchmark: every rectangle drawn (its screen bounds, texture and colour)
    // is also added to `out` while it is set.
    struct Drawn {
        SDL_Texture* texture;
        SDL_FRect bounds;
        SDL_Color color;
    };
    void recordInto(std::vector<Drawn>* out) { record_ = out; }
    // Pixel height of the placeholders' names at `viewScale` window pixels per design point.
    static int captionPixels(float viewScale);

private:
    enum class Kind { Sprite, Color, Label, Clip, Particles };
    struct Command {
        float globalZ;
        Kind kind;
        const engine::Node* node;
        engine::AffineTransform transform;  // node space to window pixels
        int clip;                           // index into clips_, -1 for none
    };
    // A placeholder's name, waiting for the last pass of the scene's drawing.
    struct Caption {
        std::string text;         // all lines
        std::string brief;        // a shorter text tried when the full one finds no room
        LabelPlacement::Box box;  // the placeholder's bounds on screen
        int clip;
        std::size_t order;  // its place in the drawing order
        int touchable;      // 2 a menu item, 1 an object the player touches, 0 neither
        bool clipStyle;     // a clip's box: the name stands at its top-left, in blue
        std::uint8_t opacity;
    };
    void drawScene(engine::Node* scene);
    void addCaption(const Command& c, float x0, float y0, float x1, float y1, std::string text,
                    std::string brief, bool clipStyle, std::uint8_t opacity);
    void addCover(const Command& c, float x0, float y0, float x1, float y1);
    // Writes the waiting names where the placement puts them.
    void drawCaptions();
    void collect(engine::Node* node, const engine::AffineTransform& parent, int clip);
    void draw(const Command& c);
    void drawSprite(const Command& c, const engine::Sprite& s);
    void drawColor(const Command& c, const engine::LayerColor& l);
    void drawLabel(const Command& c, const engine::Label& l);
    void drawClip(const Command& c, const engine::ClipNode& n);
    void drawParticles(const Command& c, const engine::ParticleSystem& p);
    // The picture a particle system draws its particles with: its own, else the soft dot.
    SDL_Texture* particleTexture(const engine::ParticleSystem& p);
    // A light box of the picture's own colour; a see-through one is only the outline (the name
    // comes in the last pass).
    void drawPlaceholder(const engine::AffineTransform& t, float w, float h, std::uint8_t opacity,
                         const std::string& name, bool seeThrough);
    // Whether the manifest marks a picture as a see-through front (a frame around the scene).
    bool isSeeThrough(const std::string& path) const;
    // A text texture placed in node space at (x, y) with a node-space size of (w, h).
    void drawText(const engine::AffineTransform& t, const TextPainter::Text& text, float x, float y,
                  float w, float h, SDL_Color color);

    // Geometry, batched while the texture and the clip stay the same.
    void quad(const engine::AffineTransform& t, float x0, float y0, float x1, float y1,
              SDL_Texture* tex, float u0, float v0, float u1, float v1, SDL_Color color);
    void outline(const engine::AffineTransform& t, float x0, float y0, float x1, float y1,
                 float pixels, SDL_Color color);
    void useClip(int clip);
    void flush();

    SDL_Texture* pixelsFor(engine::Texture* texture, int* w, int* h);

    SDL_Renderer* renderer_;
    TextPainter* text_;
    float viewScale_ = 1;  // window pixels per design point
    std::vector<Command> commands_;
    std::vector<SDL_Rect> clips_;
    std::vector<Caption> captions_;
    // Told what is drawn over what and where the game's own texts stand.
    LabelPlacement placement_;
    std::size_t drawOrder_ = 0;
    LabelPlacement::Box screen_;
    int currentClip_ = -2;
    SDL_Texture* batchTexture_ = nullptr;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    bool drew_ = false;
    std::size_t lastCommands_ = 0;
    std::vector<Drawn>* record_ = nullptr;
    // Cleared when this renderer goes, so textures freed later do not touch the dead SDL renderer.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    struct Image {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
    };
    std::set<std::string> reportedBroken_;
    // The manifest's see-through pictures, looked up once a frame.
    const Json::Value* seeThrough_ = nullptr;
    // Particle pictures by file and blending (null: none, the dot stands in), and the dot itself
    // for covering and for adding blending.
    std::map<std::pair<std::string, bool>, SDL_Texture*> particlePictures_;
    SDL_Texture* dots_[2] = {nullptr, nullptr};
};

}  // namespace desktop
