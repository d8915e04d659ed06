/*
 * Turns a particle description into emitter settings and then steps the particles frame by frame.
 * Initialisation flattens the description, from a property list on disk or else from a manifest
 * entry, into one map of strings, and reads every setting from that map with a default. It ends by
 * scheduling updates and resetting the run. Each update first ages and moves the living particles,
 * then either emits new ones or, once emission has stopped, counts down to the finish. The random
 * draws share one generator state, so adding, dropping or reordering a draw changes all particles
 * that follow.
 */
#include "engine/particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>

#include "engine/assets.h"
#include "engine/log.h"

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

// A description's values by key: the top-level dictionary of an XML property list, or a
// manifest entry.
using Values = std::map<std::string, std::string>;

// Pairs each key element with the node right after it and keeps only that node's text. A value
// without text of its own becomes an empty string, which number() later replaces with its
// fallback. A repeated key keeps its last value.
bool readPlist(const std::string& file, Values& out) {
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) return false;
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return false;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        if (!value) break;
        out[key.child_value()] = value.child_value();
    }
    return true;
}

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

// Accepts a leading number and ignores what follows it, so "12px" reads as 12. Text with no
// number, infinity and NaN all give the fallback, which keeps NaN away from the clamps and the
// integer cast in initWithFile.
float number(const Values& values, const char* key, float fallback) {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    char* end = nullptr;
    float v = std::strtof(it->second.c_str(), &end);
    return end != it->second.c_str() && std::isfinite(v) ? v : fallback;
}

ParticleSystem::Color4F color(const Values& values, const std::string& prefix, float fallback) {
    return {number(values, (prefix + "Red").c_str(), fallback),
            number(values, (prefix + "Green").c_str(), fallback),
            number(values, (prefix + "Blue").c_str(), fallback),
            number(values, (prefix + "Alpha").c_str(), fallback)};
}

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

// An empty full path sends the lookup to the manifest under the name as given. When neither source
// can be read, the settings below still run, on an empty map, so a reused object keeps nothing
// from its previous file.
bool ParticleSystem::initWithFile(const std::string& plistFile) {
    file_ = plistFile;
    valid_ = false;
    std::string full = Assets::instance().fullPath(plistFile);
    Values values;
    if (!full.empty())
        valid_ = readPlist(full, values);
    else
        valid_ = readManifestEntry(plistFile, values);
    if (!valid_) {
        log(full.empty() ? "particle file not found: %s" : "particle file unreadable: %s",
            plistFile.c_str());
        values.clear();
    }

    duration_ = number(values, "duration", -1);
    life_ = std::max(0.0f, number(values, "particleLifespan", 0));
    lifeVar_ = std::max(0.0f, number(values, "particleLifespanVariance", 0));
    positionType_ = positionTypeFrom(number(values, "positionType", 0));
    // Clamping comes before the cast, so a huge value in the file can't overflow the int.
    maxParticles_ =
        static_cast<int>(std::clamp(number(values, "maxParticles", 0), 0.0f, 100000.0f));
    float rate = number(values, "emissionRate", 0);
    // Without a rate of its own, the system emits just enough to stay full: 100 particles living 2
    // seconds give 50 a second. A zero life gives rate 0, which also avoids the division.
    emissionRate_ = rate > 0 ? rate : life_ > 0 ? static_cast<float>(maxParticles_) / life_ : 0;
    angle_ = number(values, "angle", 0);
    angleVar_ = number(values, "angleVariance", 0);
    speed_ = number(values, "speed", 0);
    speedVar_ = number(values, "speedVariance", 0);
    gravity_ = {number(values, "gravityx", 0), number(values, "gravityy", 0)};
    radialAccel_ = number(values, "radialAcceleration", 0);
    radialAccelVar_ = number(values, "radialAccelVariance", 0);
    tangentialAccel_ = number(values, "tangentialAcceleration", 0);
    tangentialAccelVar_ = number(values, "tangentialAccelVariance", 0);
    radial_ = number(values, "emitterType", 0) == 1;
    maxRadius_ = number(values, "maxRadius", 0);
    maxRadiusVar_ = number(values, "maxRadiusVariance", 0);
    minRadius_ = number(values, "minRadius", 0);
    minRadiusVar_ = number(values, "minRadiusVariance", 0);
    turn_ = number(values, "rotatePerSecond", 0);
    turnVar_ = number(values, "rotatePerSecondVariance", 0);
    sourceVar_ = {number(values, "sourcePositionVariancex", 0),
                  number(values, "sourcePositionVariancey", 0)};
    startSize_ = number(values, "startParticleSize", 0);
    startSizeVar_ = number(values, "startParticleSizeVariance", 0);
    // The default -1 is a marker, not a size: addParticle then keeps the start size to the end.
    endSize_ = number(values, "finishParticleSize", -1);
    endSizeVar_ = number(values, "finishParticleSizeVariance", 0);
    startRotation_ = number(values, "rotationStart", 0);
    startRotationVar_ = number(values, "rotationStartVariance", 0);
    endRotation_ = number(values, "rotationEnd", 0);
    endRotationVar_ = number(values, "rotationEndVariance", 0);
    startColor_ = color(values, "startColor", 1);
    startColorVar_ = color(values, "startColorVariance", 0);
    endColor_ = color(values, "finishColor", 1);
    endColorVar_ = color(values, "finishColorVariance", 0);
    // GL_ONE as the destination factor: the colours add up.
    additive_ = number(values, "blendFuncDestination", 0) == 1;
    textureFile_.clear();
    if (auto it = values.find("textureFileName"); it != values.end() && !it->second.empty()) {
        // A picture named in the file lies beside it.
        std::size_t slash = plistFile.find_last_of('/');
        // For "fx/smoke.plist" naming "dot.png" this gives "fx/dot.png". An absolute name, or a
        // description path without a slash, leaves the name as it is.
        textureFile_ = it->second.front() == '/' || slash == std::string::npos
                           ? it->second
                           : plistFile.substr(0, slash + 1) + it->second;
    }
    // Seeding happens here and not in resetSystem, so initialising again replays the same
    // particles, while a reset carries on with the sequence.
    random_ = seedFor(plistFile);
    particles_.clear();
    // The reservation stops at 1024 so a large limit costs no memory up front; the vector grows
    // past that if needed.
    particles_.reserve(static_cast<std::size_t>(std::min(maxParticles_, 1024)));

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
    // Such a particle is dropped after a single draw, yet the caller still pays for it, so its
    // loop ends. It also means a stored life is above zero, as the division in update needs.
    if (p.life <= 0) return;
    p.origin = origin;
    // Braced initialisers run left to right, so x is drawn before y.
    p.offset = {sourceVar_.x * spread(), sourceVar_.y * spread()};
    float angle = (angle_ + angleVar_ * spread()) * kPi / 180;
    // Drawn for radial emitters too, though only the other kind uses it; skipping it there would
    // shift their later draws.
    float speed = speed_ + speedVar_ * spread();
    if (radial_) {
        // For a radial emitter the random source offset becomes the circle's centre, and the
        // particle starts on the circle around it.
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
        // Separate variables fix the order of the draws as red, green, blue, alpha. Both end
        // colours are clamped here, so the blend between them in update needs no clamp.
        float r = unit(base.r + var.r * spread()), g = unit(base.g + var.g * spread());
        float b = unit(base.b + var.b * spread()), a = unit(base.a + var.a * spread());
        return Color4F{r, g, b, a};
    };
    p.startColor = draw(startColor_, startColorVar_);
    p.endColor = draw(endColor_, endColorVar_);
    p.size = p.startSize;
    p.rotation = p.startRotation;
    p.color = p.startColor;
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    // A system without a description shows nothing and never ends: whoever keeps a pointer to it
    // may still show, hide or move it.
    if (!valid_ || finished_) return;

    // Living particles age and move; the dead go.
    std::size_t alive = 0;
    // Compacts in place: survivors move down over the dead and keep their order. `alive` never
    // passes `i`, so no unread particle is overwritten.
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
            // At the exact centre there is no direction, so the radial and tangential pulls are
            // zero there and only gravity acts.
            Vec2 radial = len > 0 ? p.offset * (1 / len) : Vec2();
            // The radial direction turned by a quarter: (1, 0) becomes (0, 1).
            Vec2 tangential{-radial.y, radial.x};
            Vec2 accel = gravity_ + radial * p.radialAccel + tangential * p.tangentialAccel;
            // Velocity changes before the position uses it. From rest, gravity -100 and a step of
            // 0.1 give velocity -10 and a move of -1 in the same step.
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

    if (active_) {
        elapsed_ += dt;
        const auto room = static_cast<std::size_t>(maxParticles_);
        // Fractions of a particle carry over between frames: 90 a second at 1/60 s adds 1.5, so
        // one particle is emitted and 0.5 remains for the next frame.
        emitDebt_ += static_cast<double>(dt) * emissionRate_;
        // Particles emitted in one frame share this origin, and the transform is worked out only
        // when at least one is due. They come after the movement loop, so they keep age 0 until
        // the next update.
        const Vec2 origin = emitDebt_ + kTimeEpsilon >= 1 ? currentOrigin() : Vec2();
        while (emitDebt_ + kTimeEpsilon >= 1 && particles_.size() < room) {
            addParticle(origin);
            emitDebt_ -= 1;
        }
        // A full system does not save up particles for later.
        if (particles_.size() >= room) emitDebt_ = std::min(emitDebt_, 1.0);
        // Tested after emission, so a duration of 0 still gets one frame of it. A negative
        // duration never stops by itself.
        if (duration_ >= 0 && elapsed_ + kTimeEpsilon >= duration_) stopSystem();
        return;
    }
    // Counts from the update after the stop. The finish depends on time and not on an empty list:
    // life 2 with variance 0.5 finishes 2.5 seconds later.
    sinceStop_ += dt;
    // The last particle emitted lives at most life + its variance.
    if (sinceStop_ + kTimeEpsilon < life_ + lifeVar_) return;
    finished_ = true;
    particles_.clear();
    // Stays last, because leaving the parent may release the final reference to this object, after
    // which no member may be touched.
    if (autoRemove_) removeFromParentAndCleanup(true);
}

}  // namespace engine
