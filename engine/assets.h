// Assets: where pictures, sounds and clips are found, and what size they have. No original assets
// ship with the game, so a manifest under assets/manifest/ gives every picture its size (and clips
// their stages and labels); a real asset folder, when given, wins for the files it holds.
#pragma once

#include <json/json.h>

#include <map>
#include <string>

#include "engine/geometry.h"

namespace engine {

// The largest picture side the hosts show: none of the game's own comes near it (the largest is
// 2200 high), and a larger one would cost a window hundreds of megabytes.
constexpr int kLargestPictureSide = 4096;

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

    // The size of a picture: a real PNG's or JPEG's header, else the manifest, else a default
    // by kind.
    Size pictureSize(const std::string& path) const;
    // The size a picture has when no usable file stands for it: the manifest, else the default.
    Size placeholderSize(const std::string& path) const;

    // Whether a real picture file can be shown, judged by its header and, for a PNG, the lengths
    // of its chunks (nothing is decoded): its size goes to `size` when the header is readable.
    enum class PictureCheck { Usable, Unreadable, TooLarge };
    PictureCheck checkPicture(const std::string& file, Size& size) const;
    // The largest picture the renderer can hold (0 for no limit); larger ones are refused.
    void setLargestPicture(int width, int height);
    int largestWidth() const { return largestWidth_; }
    int largestHeight() const { return largestHeight_; }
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
    int largestWidth_ = 0, largestHeight_ = 0;
};

}  // namespace engine
