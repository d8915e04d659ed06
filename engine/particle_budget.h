// ParticleBudget: how many particle systems and living particles one scene holds at once. The
// particle systems running in a scene share their scene's budget, so that no particle file, and no
// number of emitters, makes a scene slow or big. A system takes a place when it enters the scene
// and gives it back, with its particles, when it leaves.
#pragma once

#include <cstddef>

namespace engine {

class ParticleBudget {
public:
    // Far above what the game's own files need at once (a few dozen particles in a handful of
    // systems), and small enough that a full budget costs a frame a few microseconds and holds
    // under a hundred kilobytes of particles.
    static constexpr std::size_t kMostParticles = 500;
    static constexpr int kMostSystems = 16;

    // False when the scene already holds its most systems: the caller shows nothing.
    bool admitSystem() {
        if (systems_ >= kMostSystems) return false;
        ++systems_;
        return true;
    }
    void releaseSystem() { --systems_; }

    // How many more particles may live now (0 at the bound: new emission waits).
    std::size_t particlesLeft() const {
        return particles_ < kMostParticles ? kMostParticles - particles_ : 0;
    }
    void addParticles(std::size_t n) { particles_ += n; }
    void removeParticles(std::size_t n) { particles_ -= n; }

    std::size_t particles() const { return particles_; }
    int systems() const { return systems_; }

private:
    std::size_t particles_ = 0;
    int systems_ = 0;
};

}  // namespace engine
