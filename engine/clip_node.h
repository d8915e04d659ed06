// ClipNode: plays one timeline clip (".lwf") made of named movies, each at a labelled sequence.
// A label plays for its length, then fires "<label>_done" once and holds its last frame; loops
// and chains are handlers that start a label again. The node advances in its own per-frame
// update while it runs, seen or not. Its position is the top-left corner of the clip's stage,
// which extends right and down. Clip descriptions come from the asset manifest ("clips").
//
// Drawing: the content size is the stage size and the anchor is (0, 0), but the stage hangs down
// from the node's origin, so a renderer draws the stage as the rectangle from (0, -stage height)
// to (stage width, 0) in node space (then through the node's transform, which mirrors it about
// the position under a negative x scale). The flip-x flag mirrors the drawing inside that
// rectangle; combined with an x scale of -1 the two cancel.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

// What the manifest (or a test) says about one clip file.
struct ClipInfo {
    Size stage{100, 100};
    // movie -> label -> length in frames
    std::map<std::string, std::map<std::string, int>> movies;
    // Frames of a label the description does not list (unknown movies and labels play this long
    // only when `lenient` is set; otherwise they do nothing).
    int defaultLength = 30;
    bool lenient = true;
    bool exists = true;
};

class ClipNode : public Node {
public:
    // Handlers receive the firing movie and button, which the game ignores.
    struct Movie {
        ClipNode* clip = nullptr;
        std::string name;
        std::string label;
    };
    struct Button {};
    using Handler = std::function<void(Movie*, Button*)>;

    static ClipNode* create(const std::string& path);
    bool initWithFile(const std::string& path);

    void GotoAndPlayMovie(const std::string& movie, const std::string& label);
    void StopMovie(const std::string& movie);
    void AddEventHandler(const std::string& eventName, Handler handler);

    void update(float dt) override;

    const std::string& getFile() const { return file_; }
    const ClipInfo& getInfo() const { return info_; }
    // The label each movie was last started at (for tests and dumps).
    const std::map<std::string, std::string>& currentLabels() const { return labels_; }
    std::string currentLabel(const std::string& movie) const;
    bool isPlaying(const std::string& movie) const;
    // Fires an event by hand, as the clip would.
    void fireEvent(const std::string& eventName);
    void setFlipX(bool flip) { flipX_ = flip; }
    bool isFlipX() const { return flipX_; }

    // Clip descriptions registered by tests win over the manifest.
    static void registerClip(const std::string& path, const ClipInfo& info);
    static void clearRegisteredClips();
    static ClipInfo lookupClip(const std::string& path);

protected:
    ClipNode() = default;

private:
    struct Play {
        std::string label;
        int length = 0;
        int frame = 0;
        bool playing = false;
        // Started from inside a clip's update or handler: it counts from the next frame.
        bool startedThisFrame = false;
        unsigned long startEpoch = 0;
        // When the movie was first played on this clip: an update visits only the movies that
        // existed when it began.
        unsigned long born = 0;
    };
    unsigned long currentEpoch();
    void callHandlers(const std::string& eventName, Movie& movie);

    std::string file_;
    ClipInfo info_;
    std::map<std::string, Play> plays_;
    std::map<std::string, std::string> labels_;
    std::vector<std::pair<std::string, Handler>> handlers_;
    bool flipX_ = false;
    unsigned long lastEpoch_ = 0;  // the epoch of this clip's last update (epochs start at 1)
    unsigned long moviesBorn_ = 0;
};

}  // namespace engine
