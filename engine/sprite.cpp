/*
 * Keeps a counted reference to one cached texture, which setTexture swaps while resetting the
 * drawn rectangle and the content size to the whole picture.
 */
#include "engine/sprite.h"

#include "engine/director.h"
#include "engine/texture_cache.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::create(const std::string& path) {
    auto* s = new Sprite();
    if (s->initWithFile(path)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool Sprite::init() {
    return true;
}

bool Sprite::initWithFile(const std::string& path) {
    setTexture(path);
    return true;
}

void Sprite::setTexture(const std::string& path) {
    Texture* t =
        path.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(path);
    // Retaining the new texture before releasing the old keeps the count from dipping when the
    // same picture is set again. An empty path leaves the texture null and the rectangle at the
    // size of a default Size.
    if (t) t->retain();
    if (texture_) texture_->release();
    texture_ = t;
    path_ = path;
    Size s = t ? t->getContentSize() : Size();
    setTextureRect(Rect(0, 0, s.width, s.height));
}

void Sprite::setTextureRect(const Rect& rect) {
    textureRect_ = rect;
    setContentSize(rect.size);
}

}  // namespace engine
