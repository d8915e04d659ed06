#include "engine/clip_node.h"

#include <json/json.h>

#include <algorithm>
#include <set>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/log.h"

namespace engine {

namespace {

std::map<std::string, ClipInfo>& registry() {
    static std::map<std::string, ClipInfo> clips;
    return clips;
}

std::set<std::string>& reportedMissing() {
    static std::set<std::string> paths;
    return paths;
}

// Frames are counted per main-loop iteration. An epoch is one such iteration as the clips see
// it: it moves on when the director's frame count moves on, or when a clip is updated a second
// time without it (a test stepping a clip by hand).
unsigned long epoch = 1;
unsigned long epochDirectorFrame = 0;
// Above zero while some clip is inside its update (its handlers included).
int updateDepth = 0;

struct UpdateScope {
    UpdateScope() { ++updateDepth; }
    ~UpdateScope() { --updateDepth; }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;
};

int frames(const Json::Value& v, int fallback) {
    if (!v.isNumeric()) return fallback;
    double d = v.asDouble();
    if (!(d >= 0)) return 0;  // negatives and NaN
    return static_cast<int>(std::min(d, 1e9));
}

ClipInfo fromManifest(const Json::Value& entry) {
    ClipInfo info;
    info.exists = true;
    const Json::Value& stage = entry["stage"];
    if (stage.isArray() && stage.size() == 2 && stage[0].isNumeric() && stage[1].isNumeric())
        info.stage = Size(stage[0].asFloat(), stage[1].asFloat());
    info.defaultLength = frames(entry["defaultLength"], info.defaultLength);
    const Json::Value& movies = entry["movies"];
    if (movies.isObject()) {
        for (const auto& movie : movies.getMemberNames()) {
            const Json::Value& labels = movies[movie];
            if (!labels.isObject()) continue;
            auto& out = info.movies[movie];
            for (const auto& label : labels.getMemberNames())
                if (labels[label].isNumeric()) out[label] = frames(labels[label], 0);
        }
    }
    // A description that lists its movies knows them all; one that gives only a stage plays
    // whatever it is asked at the default length.
    const Json::Value& lenient = entry["lenient"];
    info.lenient = lenient.isBool() ? lenient.asBool() : info.movies.empty();
    return info;
}

}  // namespace

void ClipNode::registerClip(const std::string& path, const ClipInfo& info) {
    registry()[path] = info;
}

void ClipNode::clearRegisteredClips() {
    registry().clear();
}

ClipInfo ClipNode::lookupClip(const std::string& path) {
    auto it = registry().find(path);
    if (it != registry().end()) return it->second;
    const Json::Value& clips = Assets::instance().section("clips");
    if (clips.isObject()) {
        const Json::Value* entry = clips.find(path.data(), path.data() + path.size());
        if (entry && entry->isObject()) return fromManifest(*entry);
    }
    ClipInfo info;
    info.exists = Assets::instance().exists(path);
    return info;
}

ClipNode* ClipNode::create(const std::string& path) {
    auto* clip = new ClipNode();
    if (clip->initWithFile(path)) {
        clip->autorelease();
        return clip;
    }
    delete clip;
    return nullptr;
}

bool ClipNode::initWithFile(const std::string& path) {
    if (!Node::init()) return false;
    file_ = path;
    info_ = lookupClip(path);
    if (!info_.exists && reportedMissing().insert(path).second)
        log("clip not found: %s", path.c_str());
    setAnchorPoint({0, 0});
    setContentSize(info_.stage);
    scheduleUpdate();
    return true;
}

void ClipNode::GotoAndPlayMovie(const std::string& movie, const std::string& label) {
    int length = info_.defaultLength;
    auto m = info_.movies.find(movie);
    if (m != info_.movies.end()) {
        auto l = m->second.find(label);
        if (l != m->second.end())
            length = l->second;
        else if (!info_.lenient)
            return;
    } else if (!info_.lenient) {
        return;
    }
    Play play;
    play.label = label;
    play.length = std::max(0, length);
    play.playing = true;
    if (updateDepth > 0) {
        // Inside a handler: the new play must not count (or end) in the pass that started it,
        // or a zero-length label restarted by its own handler would loop without end.
        play.startedThisFrame = true;
        play.startEpoch = epoch;
    }
    auto it = plays_.find(movie);
    if (it == plays_.end()) {
        play.born = ++moviesBorn_;
        plays_.emplace(movie, std::move(play));
    } else {
        play.born = it->second.born;
        it->second = std::move(play);  // replaces the old play and with it its pending end
    }
    labels_[movie] = label;
}

void ClipNode::StopMovie(const std::string& movie) {
    auto it = plays_.find(movie);
    if (it != plays_.end()) it->second.playing = false;
}

void ClipNode::AddEventHandler(const std::string& eventName, Handler handler) {
    if (handler) handlers_.emplace_back(eventName, std::move(handler));
}

std::string ClipNode::currentLabel(const std::string& movie) const {
    auto it = labels_.find(movie);
    return it == labels_.end() ? std::string() : it->second;
}

bool ClipNode::isPlaying(const std::string& movie) const {
    auto it = plays_.find(movie);
    return it != plays_.end() && it->second.playing;
}

unsigned long ClipNode::currentEpoch() {
    unsigned long frame = Director::getInstance()->getTotalFrames();
    if (frame != epochDirectorFrame || lastEpoch_ == epoch) {
        ++epoch;
        epochDirectorFrame = frame;
    }
    lastEpoch_ = epoch;
    return epoch;
}

void ClipNode::update(float) {
    RefPtr<ClipNode> keep(this);
    unsigned long now = currentEpoch();
    UpdateScope scope;
    // Movies are never dropped from plays_, so its iterators survive every handler; one a handler
    // adds is newer than `seen` and waits for the next update.
    const unsigned long seen = moviesBorn_;
    for (auto it = plays_.begin(); it != plays_.end(); ++it) {
        if (!isRunning()) break;  // a handler took the clip off the stage
        if (it->second.born > seen) continue;
        const std::string& name = it->first;
        Play& play = it->second;
        if (!play.playing) continue;
        if (play.startedThisFrame) {
            if (play.startEpoch == now) continue;
            play.startedThisFrame = false;
        }
        if (play.frame < play.length) ++play.frame;
        if (play.frame < play.length) continue;
        // The label is over: it holds its last frame and tells the handlers once.
        play.playing = false;
        Movie movie;
        movie.clip = this;
        movie.name = name;
        movie.label = play.label;
        callHandlers(movie.label + "_done", movie);
    }
}

void ClipNode::callHandlers(const std::string& eventName, Movie& movie) {
    RefPtr<ClipNode> keep(this);
    // A snapshot: handlers added while this event fires wait for its next time.
    std::vector<Handler> calls;
    for (const auto& [name, handler] : handlers_)
        if (name == eventName) calls.push_back(handler);
    for (auto& handler : calls) handler(&movie, nullptr);
}

void ClipNode::fireEvent(const std::string& eventName) {
    Movie movie;
    movie.clip = this;
    callHandlers(eventName, movie);
}

}  // namespace engine
