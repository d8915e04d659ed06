// Sprite: a node that shows one picture, anchored at its centre. Subclasses may construct it empty
// and initialise it in place from a path. A missing picture still gives a working sprite.
#pragma once

#include <string>

#include "engine/node.h"

namespace engine {

class Texture;

class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& path);
    ~Sprite() override;

    bool init() override;
    virtual bool initWithFile(const std::string& path);

    void setTexture(const std::string& path);
    Texture* getTexture() const { return texture_; }
    // The picture path shown ("" for none).
    const std::string& getPicturePath() const { return path_; }
    // Sets the part of the picture drawn, and with it the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return textureRect_; }
    void setFlippedX(bool f) { flippedX_ = f; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedY() const { return flippedY_; }

protected:
    Sprite();

private:
    Texture* texture_ = nullptr;
    std::string path_;
    Rect textureRect_;
    bool flippedX_ = false, flippedY_ = false;
};

}  // namespace engine
