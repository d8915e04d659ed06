// Assets: where pictures, sounds and clips are found, and what size they have. No original assets
// ship with the game, so a manifest under assets/manifest/ gives every picture its size (and clips
// their stages and labels); a real asset folder, when given, wins for the files it holds.
#pragma once

#include <json/json.h>

#include <map>
#include <string>

#include "engine/geometry.h"

namespace engine {

class Assets {
public:
    static Assets& instance();

    // A folder of real assets ("" for none). Relative paths such as "img/x.png" resolve in it.
    void setRoot(const std::string& dir);
    const std::string& getRoot() const { return root_; }
    // The full path of an existing real file, or "": the asset folder's, else one the game ships
    // in its own assets/ folder.
    std::string fullPath(const std::string& relative) const;
    bool exists(const std::string& relative) const { return !fullPath(relative).empty(); }

    // Reads every *.json in the folder and merges their sections. Called once with the built-in
    // manifest; hosts and tests may add more.
    void loadManifest(const std::string& dir);
    // A merged section such as "pictures" or "clips" (null when absent).
    const Json::Value& section(const std::string& name) const;

    // The size of a picture: a real PNG's header, else the manifest, else a default by kind.
    Size pictureSize(const std::string& path) const;
    // True when a picture exists as a real file or is named by the manifest.
    bool isKnownPicture(const std::string& path) const;
    void registerPictureSize(const std::string& path, const Size& size);

    // Back to the built-in manifest and no root (tests).
    void reset();

private:
    Assets();
    std::string root_;
    Json::Value manifest_{Json::objectValue};
    std::map<std::string, Size> registered_;
};

}  // namespace engine
