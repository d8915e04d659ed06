#include "engine/particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>

#include "engine/assets.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/particle_budget.h"
#include "engine/particle_file_cache.h"
#include "engine/scene.h"

namespace engine {

namespace {

// Ends within this much of a boundary count as reached, so 1/60-s steps land on whole seconds.
constexpr double kTimeEpsilon = 1e-6;
constexpr float kPi = 3.14159265358979f;

// The comparison is exact, and a value other than 1 or 2, including a missing key's 0, means FREE.
ParticleSystem::PositionType positionTypeFrom(float v) {
    if (v == 1) return ParticleSystem::PositionType::RELATIVE;
    if (v == 2) return ParticleSystem::PositionType::GROUPED;
    return ParticleSystem::PositionType::FREE;
}

// A description's values by key: a particle file's, or a manifest entry's.
using Values = ParticleFileCache::Values;

// A manifest entry names the life keys shortly; any other key is the file's own.
bool readManifestEntry(const std::string& path, Values& out) {
    const Json::Value& section = Assets::instance().section("particles");
    const Json::Value* entry =
        section.isObject() ? section.find(path.data(), path.data() + path.size()) : nullptr;
    // The lookup goes through find() so that asking for an unknown path doesn't depend on the
    // entry existing; a path absent from the section ends here as a failed read.
    if (!entry || !entry->isObject()) return false;
    static const std::map<std::string, std::string> kShort = {
        {"life", "particleLifespan"}, {"lifeVar", "particleLifespanVariance"}};
    for (const auto& key : entry->getMemberNames()) {
        const Json::Value& v = (*entry)[key];
        auto alias = kShort.find(key);
        const std::string& name = alias == kShort.end() ? key : alias->second;
        // Numbers are turned into text so that both sources pass through number() in the same way.
        // Values that are neither numbers nor strings are left out and so take their defaults.
        if (v.isNumeric())
            out[name] = std::to_string(v.asDouble());
        else if (v.isString())
            out[name] = v.asString();
    }
    return true;
}

// The most a particle file can sensibly ask for. The game's own files lie well inside: their
// systems hold at most 40 particles, emit at most 80 a second, and their particles live at most
// a second and grow to some 70 points across.
constexpr float kMostInASystem = 500;   // particles
constexpr float kMostRate = 500;        // particles a second
constexpr float kLongestDuration = 60;  // seconds (-1 emits for ever)
constexpr float kLongestLife = 30;      // seconds, and as much again of variance
constexpr float kLargestSize = 256;     // points
constexpr float kFarthest = 10000;      // points, points a second, points a second squared
constexpr float kMostDegrees = 3600;    // degrees, degrees a second
constexpr int kFirstRoom = 64;

// The codes a key knows, as spans of whole numbers.
using Codes = std::initializer_list<std::pair<int, int>>;
constexpr Codes kPositionTypes = {{0, 2}};  // free, relative, grouped
constexpr Codes kEmitterTypes = {{0, 1}};   // gravity, radial
// The blend factors of OpenGL: zero, one, the colour and alpha factors, the constant factors.
constexpr Codes kBlendFactors = {{0, 1}, {0x300, 0x308}, {0x8001, 0x8004}};

// A report once made for a file stays made: the game makes a system anew for every snip, each
// from the same file.
bool firstReport(const std::string& source, const std::string& what) {
    static std::set<std::string> made;
    return made.insert(source + '\n' + what).second;
}

// Reads the numbers of one description, each within what a file can sensibly ask for; a value
// outside is reported once for the file and key.
class Reader {
public:
    Reader(const Values& values, const std::string& file, const std::string& source)
        : values_(values), file_(file), source_(source) {}

    // Within [low, high]: beyond is clamped; a text that is no number (or NaN) is the fallback.
    float number(const char* key, float fallback, float low, float high) const {
        double v = 0;
        const std::string* text = nullptr;
        if (!parse(key, v, text)) return fallback;
        if (std::isnan(v)) return notANumber(key, *text, fallback);
        // Read as before, so a value inside comes out exactly as the file has it.
        if (v >= low && v <= high) return std::strtof(text->c_str(), nullptr);
        const float clamped = v < low ? low : high;
        if (firstReport(source_, std::string(key) + '\n' + *text))
            log("particle file %s: %s %g clamped to %g", file_.c_str(), key, v,
                static_cast<double>(clamped));
        return clamped;
    }

    // A code such as a position type: one that is no number or none the key knows is the
    // fallback (what the system does with a code it does not know).
    float code(const char* key, float fallback, Codes known) const {
        double v = 0;
        const std::string* text = nullptr;
        if (!parse(key, v, text)) return fallback;
        if (std::isnan(v)) return notANumber(key, *text, fallback);
        for (const auto& [low, high] : known)
            if (v >= low && v <= high && v == std::floor(v)) return static_cast<float>(v);
        if (firstReport(source_, std::string(key) + '\n' + *text))
            log("particle file %s: %s %g out of range, %g used", file_.c_str(), key, v,
                static_cast<double>(fallback));
        return fallback;
    }

    ParticleSystem::Color4F color(const std::string& prefix, float fallback, float low,
                                  float high) const {
        auto channel = [&](const char* name) {
            return number((prefix + name).c_str(), fallback, low, high);
        };
        return {channel("Red"), channel("Green"), channel("Blue"), channel("Alpha")};
    }

private:
    float notANumber(const char* key, const std::string& text, float fallback) const {
        if (firstReport(source_, std::string(key) + '\n' + text))
            log("particle file %s: %s is not a number, %g used", file_.c_str(), key,
                static_cast<double>(fallback));
        return fallback;
    }

    // False for a missing key. A text that does not start with a number reads as NaN.
    bool parse(const char* key, double& v, const std::string*& text) const {
        auto it = values_.find(key);
        if (it == values_.end()) return false;
        text = &it->second;
        char* end = nullptr;
        v = std::strtod(it->second.c_str(), &end);
        if (end == it->second.c_str()) v = std::nan("");
        return true;
    }

    const Values& values_;
    const std::string& file_;
    const std::string& source_;
};

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

float unit(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The same file always draws the same particles: a run replays exactly.
std::uint32_t seedFor(const std::string& file) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : file) h = (h ^ c) * 16777619u;
    // Zero must not be used as a seed: the shifts and xors in spread() would map it to zero for
    // ever.
    return h ? h : 1;
}

}  // namespace

// The result of initWithFile isn't tested because it is true even for a missing file; the caller
// gets an object either way.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    system->initWithFile(plistFile);
    system->autorelease();
    return system;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    file_ = plistFile;
    valid_ = false;
    std::string full = Assets::instance().fullPath(plistFile);
    source_ = full.empty() ? "manifest:" + plistFile : full;
    // A file is read once and shared by every system made from it; a manifest entry is at hand.
    Values entry;
    const Values* values = nullptr;
    if (!full.empty())
        values = Director::getInstance()->getParticleFileCache()->values(full);
    else if (readManifestEntry(plistFile, entry))
        values = &entry;
    valid_ = values != nullptr;
    if (!valid_) {
        if (firstReport(source_, "no description"))
            log(full.empty() ? "particle file not found: %s" : "particle file unreadable: %s",
                plistFile.c_str());
        entry.clear();
        values = &entry;
    }

    const Reader read(*values, plistFile, source_);
    duration_ = read.number("duration", -1, -1, kLongestDuration);
    life_ = read.number("particleLifespan", 0, 0, kLongestLife);
    lifeVar_ = read.number("particleLifespanVariance", 0, 0, kLongestLife);
    positionType_ = positionTypeFrom(read.code("positionType", 0, kPositionTypes));
    maxParticles_ = static_cast<int>(read.number("maxParticles", 0, 0, kMostInASystem));
    float rate = read.number("emissionRate", 0, 0, kMostRate);
    // Without a rate, the maximum over a life; a very short life must not make it a flood.
    emissionRate_ = rate > 0    ? rate
                    : life_ > 0 ? std::min(static_cast<float>(maxParticles_) / life_, kMostRate)
                                : 0;
    angle_ = read.number("angle", 0, -kMostDegrees, kMostDegrees);
    angleVar_ = read.number("angleVariance", 0, -kMostDegrees, kMostDegrees);
    speed_ = read.number("speed", 0, -kFarthest, kFarthest);
    speedVar_ = read.number("speedVariance", 0, -kFarthest, kFarthest);
    gravity_ = {read.number("gravityx", 0, -kFarthest, kFarthest),
                read.number("gravityy", 0, -kFarthest, kFarthest)};
    radialAccel_ = read.number("radialAcceleration", 0, -kFarthest, kFarthest);
    radialAccelVar_ = read.number("radialAccelVariance", 0, -kFarthest, kFarthest);
    tangentialAccel_ = read.number("tangentialAcceleration", 0, -kFarthest, kFarthest);
    tangentialAccelVar_ = read.number("tangentialAccelVariance", 0, -kFarthest, kFarthest);
    radial_ = read.code("emitterType", 0, kEmitterTypes) == 1;
    maxRadius_ = read.number("maxRadius", 0, -kFarthest, kFarthest);
    maxRadiusVar_ = read.number("maxRadiusVariance", 0, -kFarthest, kFarthest);
    minRadius_ = read.number("minRadius", 0, -kFarthest, kFarthest);
    minRadiusVar_ = read.number("minRadiusVariance", 0, -kFarthest, kFarthest);
    turn_ = read.number("rotatePerSecond", 0, -kMostDegrees, kMostDegrees);
    turnVar_ = read.number("rotatePerSecondVariance", 0, -kMostDegrees, kMostDegrees);
    sourceVar_ = {read.number("sourcePositionVariancex", 0, -kFarthest, kFarthest),
                  read.number("sourcePositionVariancey", 0, -kFarthest, kFarthest)};
    // Below 0 a particle starts at nothing, unless its variance lifts it: the bound below keeps
    // that, as no variance reaches above 0 from -kLargestSize.
    startSize_ = read.number("startParticleSize", 0, -kLargestSize, kLargestSize);
    startSizeVar_ = read.number("startParticleSizeVariance", 0, -kLargestSize, kLargestSize);
    // -1: as large as it started. Below, a particle shrinks to nothing (as far as its variance
    // leaves it), so the bound below keeps that: at -kLargestSize no variance reaches above 0.
    endSize_ = read.number("finishParticleSize", -1, -kLargestSize, kLargestSize);
    endSizeVar_ = read.number("finishParticleSizeVariance", 0, -kLargestSize, kLargestSize);
    startRotation_ = read.number("rotationStart", 0, -kMostDegrees, kMostDegrees);
    startRotationVar_ = read.number("rotationStartVariance", 0, -kMostDegrees, kMostDegrees);
    endRotation_ = read.number("rotationEnd", 0, -kMostDegrees, kMostDegrees);
    endRotationVar_ = read.number("rotationEndVariance", 0, -kMostDegrees, kMostDegrees);
    startColor_ = read.color("startColor", 1, 0, 1);
    startColorVar_ = read.color("startColorVariance", 0, -1, 1);
    endColor_ = read.color("finishColor", 1, 0, 1);
    endColorVar_ = read.color("finishColorVariance", 0, -1, 1);
    // GL_ONE as the destination factor: the colours add up.
    additive_ = read.code("blendFuncDestination", 0, kBlendFactors) == 1;
    textureFile_.clear();
    if (auto it = values->find("textureFileName"); it != values->end() && !it->second.empty()) {
        // A picture named in the file lies beside it.
        std::size_t slash = plistFile.find_last_of('/');
        textureFile_ = it->second.front() == '/' || slash == std::string::npos
                           ? it->second
                           : plistFile.substr(0, slash + 1) + it->second;
    }
    random_ = seedFor(plistFile);
    particles_.clear();
    // Room grows with need, up to the maximum: a system that the scene keeps from emitting costs
    // little.
    particles_.reserve(static_cast<std::size_t>(std::min(maxParticles_, kFirstRoom)));

    scheduleUpdate();
    resetSystem();
    return true;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    finished_ = false;
    elapsed_ = 0;
    sinceStop_ = 0;
    emitDebt_ = 0;
    particles_.clear();
    settleBudget();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    Scene* scene = nullptr;
    for (Node* n = getParent(); n && !scene; n = n->getParent()) scene = dynamic_cast<Scene*>(n);
    if (!scene) return;
    budget_ = &scene->getParticleBudget();
    admitted_ = budget_->admitSystem();
    if (!admitted_ && firstReport(source_, "systems"))
        log("particle file %s: the scene already holds %d particle systems; this one shows "
            "nothing",
            file_.c_str(), ParticleBudget::kMostSystems);
    settleBudget();
}

void ParticleSystem::onExit() {
    if (budget_) {
        budget_->removeParticles(charged_);
        if (admitted_) budget_->releaseSystem();
    }
    budget_ = nullptr;
    charged_ = 0;
    admitted_ = false;
    Node::onExit();
}

void ParticleSystem::settleBudget() {
    if (!budget_) return;
    budget_->removeParticles(charged_);
    charged_ = particles_.size();
    budget_->addParticles(charged_);
}

void ParticleSystem::finish() {
    finished_ = true;
    particles_.clear();
    settleBudget();
    if (autoRemove_) removeFromParentAndCleanup(true);
}

// The early return keeps the first stop's count: a second call would otherwise restart the wait
// and delay the finish.
void ParticleSystem::stopSystem() {
    if (!active_) return;
    active_ = false;
    sinceStop_ = 0;
}

float ParticleSystem::spread() {
    // xorshift32: cheap, and entirely this system's own.
    std::uint32_t x = random_;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    random_ = x;
    // The top 24 bits fit a float exactly. Divided by 2^23 they span 0 up to but not including 2,
    // then shift down by 1: 4194304 gives 0.5 - 1 = -0.5.
    return static_cast<float>(x >> 8) / 8388608.0f - 1.0f;
}

// Must use the same frame as getParticleFrameToNodeTransform for each position type, since
// particlePosition sends the stored origin through that transform.
Vec2 ParticleSystem::currentOrigin() const {
    switch (positionType_) {
        case PositionType::FREE:
            return getNodeToWorldTransform().apply({0, 0});
        case PositionType::RELATIVE:
            return getPosition();
        case PositionType::GROUPED:
            break;
    }
    return {0, 0};
}

// Undoes the emitter's present placement. With FREE and plain translation, a particle emitted at
// world x 100 appears at -30 in the node once the emitter has moved to 130, so it stays put in the
// world.
AffineTransform ParticleSystem::getParticleFrameToNodeTransform() const {
    switch (positionType_) {
        case PositionType::FREE:
            return getWorldToNodeTransform();
        case PositionType::RELATIVE:
            return getNodeToParentTransform().inverse();
        case PositionType::GROUPED:
            break;
    }
    return AffineTransform::identity();
}

void ParticleSystem::addParticle(const Vec2& origin) {
    Particle p;
    p.life = std::max(0.0f, life_ + lifeVar_ * spread());
    if (p.life <= 0) return;
    p.origin = origin;
    p.offset = {sourceVar_.x * spread(), sourceVar_.y * spread()};
    float angle = (angle_ + angleVar_ * spread()) * kPi / 180;
    float speed = speed_ + speedVar_ * spread();
    if (radial_) {
        p.centre = p.offset;
        p.angle = angle;
        p.turn = (turn_ + turnVar_ * spread()) * kPi / 180;
        p.startRadius = maxRadius_ + maxRadiusVar_ * spread();
        p.endRadius = minRadius_ + minRadiusVar_ * spread();
        p.offset = p.centre + Vec2(std::cos(angle), std::sin(angle)) * p.startRadius;
    } else {
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radialAccel = radialAccel_ + radialAccelVar_ * spread();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * spread();
    }
    p.startSize = std::max(0.0f, startSize_ + startSizeVar_ * spread());
    p.endSize = endSize_ == -1 ? p.startSize : std::max(0.0f, endSize_ + endSizeVar_ * spread());
    p.startRotation = startRotation_ + startRotationVar_ * spread();
    p.endRotation = endRotation_ + endRotationVar_ * spread();
    auto draw = [this](const Color4F& base, const Color4F& var) {
        float r = unit(base.r + var.r * spread()), g = unit(base.g + var.g * spread());
        float b = unit(base.b + var.b * spread()), a = unit(base.a + var.a * spread());
        return Color4F{r, g, b, a};
    };
    p.startColor = draw(startColor_, startColorVar_);
    p.endColor = draw(endColor_, endColorVar_);
    p.size = p.startSize;
    p.rotation = p.startRotation;
    p.color = p.startColor;
    if (particles_.size() == particles_.capacity())
        particles_.reserve(std::min(static_cast<std::size_t>(maxParticles_),
                                    std::max<std::size_t>(kFirstRoom, 2 * particles_.capacity())));
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (finished_) return;
    // Refused by its scene: nothing to show, so an auto-removing system goes at once.
    if (budget_ && !admitted_) {
        finish();
        return;
    }
    // A system without a description shows nothing and never ends: whoever keeps a pointer to it
    // may still show, hide or move it.
    if (!valid_) return;

    // Living particles age and move; the dead go.
    std::size_t alive = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age + kTimeEpsilon >= p.life) continue;
        float t = unit(p.age / p.life);
        if (radial_) {
            p.angle += p.turn * dt;
            float radius = lerp(p.startRadius, p.endRadius, t);
            p.offset = p.centre + Vec2(std::cos(p.angle), std::sin(p.angle)) * radius;
        } else {
            float len = std::hypot(p.offset.x, p.offset.y);
            Vec2 radial = len > 0 ? p.offset * (1 / len) : Vec2();
            Vec2 tangential{-radial.y, radial.x};
            Vec2 accel = gravity_ + radial * p.radialAccel + tangential * p.tangentialAccel;
            p.velocity = p.velocity + accel * dt;
            p.offset = p.offset + p.velocity * dt;
        }
        p.size = std::max(0.0f, lerp(p.startSize, p.endSize, t));
        p.rotation = lerp(p.startRotation, p.endRotation, t);
        p.color = {lerp(p.startColor.r, p.endColor.r, t), lerp(p.startColor.g, p.endColor.g, t),
                   lerp(p.startColor.b, p.endColor.b, t), lerp(p.startColor.a, p.endColor.a, t)};
        if (alive != i) particles_[alive] = p;
        ++alive;
    }
    particles_.resize(alive);
    settleBudget();

    if (active_) {
        elapsed_ += dt;
        const auto most = static_cast<std::size_t>(maxParticles_);
        const std::size_t room =
            budget_ ? std::min(most, particles_.size() + budget_->particlesLeft()) : most;
        emitDebt_ += static_cast<double>(dt) * emissionRate_;
        const Vec2 origin = emitDebt_ + kTimeEpsilon >= 1 ? currentOrigin() : Vec2();
        while (emitDebt_ + kTimeEpsilon >= 1 && particles_.size() < room) {
            addParticle(origin);
            emitDebt_ -= 1;
        }
        settleBudget();
        if (room < most && emitDebt_ + kTimeEpsilon >= 1 && firstReport(source_, "particles"))
            log("particle file %s: the scene already holds %zu particles; emission waits",
                file_.c_str(), ParticleBudget::kMostParticles);
        // A full system, or a full scene, does not save up particles for later.
        if (particles_.size() >= room) emitDebt_ = std::min(emitDebt_, 1.0);
        if (duration_ >= 0 && elapsed_ + kTimeEpsilon >= duration_) stopSystem();
        return;
    }
    sinceStop_ += dt;
    // The last particle emitted lives at most life + its variance.
    if (sinceStop_ + kTimeEpsilon < life_ + lifeVar_) return;
    finish();
}

}  // namespace engine
