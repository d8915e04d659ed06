// TextureCache: one texture per picture path, shared by every sprite that shows it. A texture
// knows its size; a renderer may hang its pixels on it. "Unused" means no sprite holds it.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Texture : public Ref {
public:
    Texture(std::string path, Size size, bool missing)
        : path_(std::move(path)), size_(size), missing_(missing) {}
    ~Texture() override;
    const std::string& getPath() const { return path_; }
    const Size& getContentSize() const { return size_; }
    // True when no usable file exists: none, or one unreadable or too large to show (a
    // placeholder is drawn instead).
    bool isMissing() const { return missing_; }
    // Renderer-owned pixel data, freed with the texture.
    void setHandle(void* handle, std::function<void(void*)> free) {
        handle_ = handle;
        free_ = std::move(free);
    }
    void* getHandle() const { return handle_; }

private:
    std::string path_;
    Size size_;
    bool missing_;
    void* handle_ = nullptr;
    std::function<void(void*)> free_;
};

class TextureCache {
public:
    ~TextureCache();
    // Never fails: a missing picture gives a texture of its manifest size, logged once.
    Texture* addImage(const std::string& path);
    Texture* getTextureForKey(const std::string& path) const;
    void removeUnusedTextures();
    void removeAllTextures();
    std::vector<std::string> getCachedPaths() const;
    bool hasTexture(const std::string& path) const { return textures_.count(path) != 0; }

private:
    std::map<std::string, Texture*> textures_;
    std::set<std::string> reportedMissing_;
};

}  // namespace engine
