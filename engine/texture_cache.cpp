/*
 * Maps each picture path to one reference-counted texture, created on first request with the size
 * to lay it out at. Lookups return borrowed pointers, so a caller that keeps one must retain it. A
 * texture leaves the map when a sweep finds that nobody else holds it, or when the whole cache is
 * emptied.
 */
#include "engine/texture_cache.h"

#include "engine/assets.h"
#include "engine/log.h"

namespace engine {

Texture::~Texture() {
    if (handle_ && free_) free_(handle_);
}

TextureCache::~TextureCache() {
    removeAllTextures();
}

Texture* TextureCache::addImage(const std::string& path) {
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    Assets& assets = Assets::instance();
    const std::string file = assets.fullPath(path);
    bool missing = file.empty();
    Size size;
    if (missing) {
        // insert().second is true just for a path's first insertion, which limits the log to one
        // line. The set is not cleared when textures are removed, so a picture requested again
        // later stays quiet.
        if (!assets.isKnownPicture(path) && reportedMissing_.insert(path).second)
            log("picture not found: %s", path.c_str());
        size = assets.pictureSize(path);
    } else {
        // A file that cannot be shown stands as a missing picture does, logged once.
        switch (assets.checkPicture(file, size)) {
            case Assets::PictureCheck::Usable:
                size = assets.pictureSize(path);
                break;
            case Assets::PictureCheck::Unreadable:
                if (reportedMissing_.insert(path).second)
                    log("picture unreadable: %s", path.c_str());
                missing = true;
                size = assets.placeholderSize(path);
                break;
            case Assets::PictureCheck::TooLarge:
                if (reportedMissing_.insert(path).second)
                    log("picture too large: %s (%.0fx%.0f; the largest is %dx%d)", path.c_str(),
                        static_cast<double>(size.width), static_cast<double>(size.height),
                        assets.largestWidth(), assets.largestHeight());
                missing = true;
                // The size filled in by checkPicture served the log line; layout uses the
                // placeholder's instead.
                size = assets.placeholderSize(path);
                break;
        }
    }
    auto* t = new Texture(path, size, missing);
    // No retain here: the map keeps the texture's initial reference, which is why
    // removeUnusedTextures takes a count of 1 to mean unused.
    textures_[path] = t;
    return t;
}

Texture* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& [path, t] : textures_) t->release();
    textures_.clear();
}

std::vector<std::string> TextureCache::getCachedPaths() const {
    std::vector<std::string> paths;
    for (auto& [path, t] : textures_) paths.push_back(path);
    return paths;
}

}  // namespace engine
