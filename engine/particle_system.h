// ParticleSystem: an emitter described by a ".plist" file (its usual keys: emission, life, speed
// and angle, gravity with radial and tangential acceleration or a radial emitter's circling, size,
// colour and rotation from start to finish, each with its variance). It simulates its particles on
// the frame loop; drawing them is the renderer's. Its randomness is its own, so it never disturbs
// the draws the game makes. Every number a file gives is kept within what a particle file can
// sensibly ask for, and a system running in a scene shares the scene's ParticleBudget, so no file
// makes a scene slow or big.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {

class ParticleBudget;

class ParticleSystem : public Node {
public:
    enum class PositionType {
        // Living particles stay where they were emitted in the world.
        FREE,
        // Living particles follow the emitter's parent, not the emitter's own moves.
        RELATIVE,
        // Living particles move with the emitter itself.
        GROUPED
    };

    struct Color4F {
        float r = 1, g = 1, b = 1, a = 1;
    };

    struct Particle {
        // The emitter's place, in the frame of the position type, when the particle was emitted
        // (unused for GROUPED). The particle lies at `offset` from it, in the emitter's units.
        Vec2 origin;
        Vec2 offset;
        Vec2 velocity;
        float age = 0, life = 0;
        float startSize = 0, endSize = 0;
        float startRotation = 0, endRotation = 0;
        float radialAccel = 0, tangentialAccel = 0;
        // A radial emitter's particle circles `centre` at `angle` (radians), turning `turn` radians
        // a second, its radius going from start to end.
        Vec2 centre;
        float angle = 0, turn = 0, startRadius = 0, endRadius = 0;
        Color4F startColor, endColor;
        // Now, between start and end by age.
        float size = 0, rotation = 0;
        Color4F color;
    };

    // A file is read once and shared by every system made from it (the director's
    // ParticleFileCache). A missing or unreadable file, or one too large for a particle file,
    // gives an empty system that never finishes (logged once). A value outside what a file can
    // sensibly ask for is clamped (a code the key does not know or a text that is no number gets
    // its default), and logged once for the file and key.
    static ParticleSystem* create(const std::string& plistFile);
    bool initWithFile(const std::string& plistFile);

    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    // Starts emitting afresh; living particles are dropped.
    void resetSystem();
    // Stops emitting; living particles live out their lives.
    void stopSystem();
    bool isActive() const { return active_; }
    // Emission has stopped and the last particle is gone.
    bool isFinished() const { return finished_; }
    // -1 emits for ever.
    float getDuration() const { return duration_; }
    float getLife() const { return life_; }
    float getLifeVar() const { return lifeVar_; }
    int getTotalParticles() const { return maxParticles_; }
    // Particles per second.
    float getEmissionRate() const { return emissionRate_; }
    const std::string& getFile() const { return file_; }
    // The picture the file names ("" for none); drawn as a soft round dot when it does not exist.
    const std::string& getTextureFile() const { return textureFile_; }
    // Blending adds colour instead of covering (the file's destination factor is "one").
    bool isAdditive() const { return additive_; }

    const std::vector<Particle>& getParticles() const { return particles_; }
    std::size_t getParticleCount() const { return particles_.size(); }
    // From the frame living particles keep their places in (the world, the emitter's parent or
    // the emitter itself, by position type) to the emitter's own space, as things stand now.
    AffineTransform getParticleFrameToNodeTransform() const;
    // Where a living particle's centre lies in the emitter's space, given that transform.
    static Vec2 particlePosition(const Particle& p, const AffineTransform& frameToNode) {
        return frameToNode.apply(p.origin) + p.offset;
    }

    void update(float dt) override;
    // In a scene, emission waits while the scene holds its most particles, and a system that
    // enters a scene already holding its most systems shows nothing and finishes at its next
    // frame. Leaving the scene gives its place and particles back.
    void onEnter() override;
    void onExit() override;

private:
    ParticleSystem() = default;
    void addParticle(const Vec2& origin);
    float spread();  // uniform in [-1, 1)
    // The emitter's origin in the frame living particles keep their places in.
    Vec2 currentOrigin() const;
    // Brings the scene's count of this system's particles up to date.
    void settleBudget();
    void finish();

    std::string file_;
    std::string textureFile_;
    bool valid_ = false;
    bool autoRemove_ = false;
    bool active_ = false;
    bool finished_ = false;
    bool additive_ = false;
    float duration_ = -1, life_ = 0, lifeVar_ = 0;
    double elapsed_ = 0, sinceStop_ = 0;
    PositionType positionType_ = PositionType::FREE;

    int maxParticles_ = 0;
    float emissionRate_ = 0;
    double emitDebt_ = 0;
    float angle_ = 0, angleVar_ = 0, speed_ = 0, speedVar_ = 0;
    Vec2 gravity_, sourceVar_;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    bool radial_ = false;
    float maxRadius_ = 0, maxRadiusVar_ = 0, minRadius_ = 0, minRadiusVar_ = 0;
    float turn_ = 0, turnVar_ = 0;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = -1, endSizeVar_ = 0;
    float startRotation_ = 0, startRotationVar_ = 0, endRotation_ = 0, endRotationVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    std::vector<Particle> particles_;
    std::uint32_t random_ = 1;

    // The budget of the scene this system runs in (null outside one), and what it counts of ours.
    ParticleBudget* budget_ = nullptr;
    std::size_t charged_ = 0;
    bool admitted_ = false;
    // Where this system's reports are remembered: a file's full path, or its manifest entry.
    std::string source_;
};

}  // namespace engine
