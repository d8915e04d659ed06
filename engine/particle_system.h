// ParticleSystem: an emitter described by a ".plist" file. Only the keys that decide its life are
// read (duration, particle life and its variance, position type); drawing is the renderer's.
#pragma once

#include <string>

#include "engine/node.h"

namespace engine {

class ParticleSystem : public Node {
public:
    enum class PositionType { FREE, RELATIVE, GROUPED };

    // A missing or unreadable file gives an empty system that never finishes (logged once).
    static ParticleSystem* create(const std::string& plistFile);
    bool initWithFile(const std::string& plistFile);

    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    void resetSystem();
    void stopSystem();
    bool isActive() const { return active_; }
    // Emission has stopped and the last particle is gone.
    bool isFinished() const { return finished_; }
    // -1 emits for ever.
    float getDuration() const { return duration_; }
    float getLife() const { return life_; }
    float getLifeVar() const { return lifeVar_; }
    const std::string& getFile() const { return file_; }
    void update(float dt) override;

private:
    ParticleSystem() = default;
    std::string file_;
    bool valid_ = false;
    bool autoRemove_ = false;
    bool active_ = false;
    bool finished_ = false;
    float duration_ = -1, life_ = 0, lifeVar_ = 0;
    double elapsed_ = 0, sinceStop_ = 0;
    PositionType positionType_ = PositionType::FREE;
};

}  // namespace engine
