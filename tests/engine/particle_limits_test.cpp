// What keeps particle files from making a scene slow or big: each value within what a file can
// sensibly ask for, reported once for the file and key, and a scene's budget of living particles
// and particle systems; the game's own files read as they are, with nothing reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/particle_budget.h"
#include "engine/particle_system.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

namespace fs = std::filesystem;
using engine::ParticleBudget;
using engine::ParticleSystem;

// Keys with their values as the file writes them ("nan", "1e9", "-inf", ...).
using Texts = std::vector<std::pair<const char*, const char*>>;

class ParticleLimitsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = fs::temp_directory_path() / ("tuppel-particle-limits-" + std::to_string(getpid()));
        fs::create_directories(root / "particle");
        engine::Assets::instance().setRoot(root.string());
        sink = engine::addLogSink([this](const std::string& line) { logLines.push_back(line); });
        scene = runScene();
    }
    void TearDown() override {
        engine::removeLogSink(sink);
        EngineTest::TearDown();
        fs::remove_all(root);
    }
    // Writes particle/<name>.plist; returns its path as the game names it.
    std::string write(const std::string& name, const Texts& keys) {
        const std::string path = "particle/" + name + ".plist";
        std::ofstream out(root / path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        for (const auto& [key, value] : keys)
            out << "<key>" << key << "</key><real>" << value << "</real>\n";
        out << "</dict></plist>\n";
        return path;
    }
    ParticleSystem* emitter(const std::string& path, bool autoRemove = false) {
        auto* system = ParticleSystem::create(path);
        system->setAutoRemoveOnFinish(autoRemove);
        scene->addChild(system);
        return system;
    }
    std::vector<std::string> reports() const {
        std::vector<std::string> out;
        for (const std::string& line : logLines)
            if (line.rfind("particle file", 0) == 0) out.push_back(line);
        return out;
    }
    std::size_t liveIn(const std::vector<ParticleSystem*>& systems) const {
        std::size_t n = 0;
        for (const ParticleSystem* s : systems) n += s->getParticleCount();
        return n;
    }

    fs::path root;
    int sink = 0;
    std::vector<std::string> logLines;
    engine::Scene* scene = nullptr;
};

// ---- Values a file can sensibly ask for

struct HostileCase {
    const char* title;
    const char* file;
    Texts keys;
    std::vector<std::string> reports;  // after "particle file particle/<case>.plist: "
    int maxParticles;
    float rate, duration, life, lifeVar;
    ParticleSystem::PositionType positionType;
};
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.title;
}

class ParticleHostileFile : public ParticleLimitsTest,
                            public ::testing::WithParamInterface<HostileCase> {};

TEST_P(ParticleHostileFile, IsClampedAndReportedOnceForEachKey) {
    const HostileCase& c = GetParam();
    const std::string path = write(c.file, c.keys);
    // The game makes a system anew for every snip: the file is read each time, reported once.
    ParticleSystem* first = emitter(path);
    engine::RefPtr<ParticleSystem> second(emitter(path));
    second->removeFromParent();
    std::vector<std::string> expected;
    for (const std::string& r : c.reports) expected.push_back("particle file " + path + ": " + r);
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> made = reports();
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, expected) << c.title;

    for (const ParticleSystem* s : {first, second.get()}) {
        EXPECT_EQ(s->getTotalParticles(), c.maxParticles) << c.title;
        EXPECT_FLOAT_EQ(s->getEmissionRate(), c.rate) << c.title;
        EXPECT_FLOAT_EQ(s->getDuration(), c.duration) << c.title;
        EXPECT_FLOAT_EQ(s->getLife(), c.life) << c.title;
        EXPECT_FLOAT_EQ(s->getLifeVar(), c.lifeVar) << c.title;
        EXPECT_EQ(s->getPositionType(), c.positionType) << c.title;
    }
    // Whatever moves the particles stays finite, and no particle grows past the largest size.
    step(120);
    EXPECT_LE(first->getParticleCount(), static_cast<std::size_t>(c.maxParticles));
    for (const ParticleSystem::Particle& p : first->getParticles()) {
        ASSERT_TRUE(std::isfinite(p.offset.x) && std::isfinite(p.offset.y)) << c.title;
        ASSERT_TRUE(std::isfinite(p.size) && p.size <= 256) << c.title;
        ASSERT_TRUE(std::isfinite(p.rotation) && std::isfinite(p.color.a)) << c.title;
    }
    EXPECT_EQ(reports().size(), expected.size()) << "nothing more while it runs";
}

using PT = ParticleSystem::PositionType;
INSTANTIATE_TEST_SUITE_P(
    Particles, ParticleHostileFile,
    ::testing::Values(
        HostileCase{
            "1e9 of everything",
            "huge",
            {{"duration", "1e9"},
             {"maxParticles", "1e9"},
             {"emissionRate", "1e9"},
             {"particleLifespan", "1e9"},
             {"particleLifespanVariance", "1e9"},
             {"speed", "1e9"},
             {"gravityy", "1e9"},
             {"radialAcceleration", "1e9"},
             {"startParticleSize", "1e9"},
             {"finishParticleSize", "1e9"},
             {"rotationEnd", "1e9"},
             {"startColorAlpha", "1e9"}},
            {"duration 1e+09 clamped to 60", "maxParticles 1e+09 clamped to 500",
             "emissionRate 1e+09 clamped to 500", "particleLifespan 1e+09 clamped to 30",
             "particleLifespanVariance 1e+09 clamped to 30", "speed 1e+09 clamped to 10000",
             "gravityy 1e+09 clamped to 10000", "radialAcceleration 1e+09 clamped to 10000",
             "startParticleSize 1e+09 clamped to 256", "finishParticleSize 1e+09 clamped to 256",
             "rotationEnd 1e+09 clamped to 3600", "startColorAlpha 1e+09 clamped to 1"},
            500,
            500,
            60,
            30,
            30,
            PT::FREE},
        HostileCase{"NaN: each key its default",
                    "nan",
                    {{"maxParticles", "40"},
                     {"particleLifespan", "nan"},
                     {"duration", "NaN"},
                     {"speed", "nan"},
                     {"positionType", "nan"},
                     {"startColorRed", "nan"}},
                    {"particleLifespan is not a number, 0 used",
                     "duration is not a number, -1 used", "positionType is not a number, 0 used",
                     "speed is not a number, 0 used", "startColorRed is not a number, 1 used"},
                    40,
                    0,
                    -1,
                    0,
                    0,
                    PT::FREE},
        HostileCase{"infinity: the bound on its side",
                    "inf",
                    {{"maxParticles", "inf"},
                     {"emissionRate", "inf"},
                     {"particleLifespan", "1"},
                     {"duration", "-inf"},
                     {"speed", "-inf"},
                     {"sourcePositionVariancex", "1e39"}},
                    {"duration -inf clamped to -1", "maxParticles inf clamped to 500",
                     "emissionRate inf clamped to 500", "speed -inf clamped to -10000",
                     "sourcePositionVariancex 1e+39 clamped to 10000"},
                    500,
                    500,
                    -1,
                    1,
                    0,
                    PT::FREE},
        HostileCase{"negative: nothing below nothing",
                    "negative",
                    {{"maxParticles", "-5"},
                     {"emissionRate", "-3"},
                     {"particleLifespan", "-1"},
                     {"particleLifespanVariance", "-2"},
                     {"duration", "-7"},
                     {"startParticleSize", "-4"},
                     {"positionType", "-1"}},
                    {"duration -7 clamped to -1", "particleLifespan -1 clamped to 0",
                     "particleLifespanVariance -2 clamped to 0",
                     "positionType -1 out of range, 0 used", "maxParticles -5 clamped to 0",
                     "emissionRate -3 clamped to 0", "startParticleSize -4 clamped to 0"},
                    0,
                    0,
                    -1,
                    0,
                    0,
                    PT::FREE},
        HostileCase{"no rate and a tiny life: the maximum over a life, within the most a second",
                    "tiny",
                    {{"maxParticles", "400"}, {"particleLifespan", "0.001"}, {"speed", "fast"}},
                    {"speed is not a number, 0 used"},
                    400,
                    500,
                    -1,
                    0.001f,
                    0,
                    PT::FREE}),
    [](const auto& row) { return std::string(row.param.file); });

TEST_F(ParticleLimitsTest, TheGamesOwnFilesReadAsTheyAreAndReportNothing) {
    ParticleSystem* bubbles = emitter("particle/clean.plist");
    ParticleSystem* wool = emitter("particle/cut.plist");
    step(120);
    EXPECT_EQ(reports(), std::vector<std::string>{});
    EXPECT_EQ(bubbles->getTotalParticles(), 40);
    EXPECT_FLOAT_EQ(bubbles->getEmissionRate(), 50);
    EXPECT_FLOAT_EQ(bubbles->getDuration(), -1);
    EXPECT_GT(bubbles->getParticleCount(), 0u);
    EXPECT_LE(bubbles->getParticleCount(), 40u);
    EXPECT_EQ(bubbles->getPositionType(), PT::RELATIVE);
    // The wool keeps the timing the scissors were made for: 0.3 s of puff, tufts of 0.5 +- 0.1 s.
    EXPECT_EQ(wool->getTotalParticles(), 24);
    EXPECT_FLOAT_EQ(wool->getDuration(), 0.3f);
    EXPECT_FLOAT_EQ(wool->getLife(), 0.5f);
    EXPECT_FLOAT_EQ(wool->getLifeVar(), 0.1f);
    EXPECT_EQ(wool->getPositionType(), PT::FREE);
    EXPECT_TRUE(wool->isFinished());
    EXPECT_EQ(scene->getParticleBudget().particles(), bubbles->getParticleCount());
    EXPECT_EQ(scene->getParticleBudget().systems(), 2);
}

// ---- A scene's budget

TEST_F(ParticleLimitsTest, LiveParticlesOfAScenePauseEmissionAtTheBound) {
    const std::string path = write(
        "flood", {{"maxParticles", "500"}, {"emissionRate", "500"}, {"particleLifespan", "0.5"}});
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 4; ++i) systems.push_back(emitter(path));
    const ParticleBudget& budget = scene->getParticleBudget();
    std::size_t most = 0;
    for (int f = 0; f < 120; ++f) {
        step();
        ASSERT_EQ(budget.particles(), liveIn(systems)) << "frame " << f;
        most = std::max(most, liveIn(systems));
    }
    EXPECT_EQ(most, ParticleBudget::kMostParticles);
    EXPECT_EQ(reports(), std::vector<std::string>{"particle file " + path +
                                                  ": the scene already holds 500 particles; "
                                                  "emission waits"});

    // A system that leaves gives its particles back, and the others' emission goes on.
    engine::RefPtr<ParticleSystem> gone(systems.front());
    const std::size_t itsOwn = gone->getParticleCount();
    ASSERT_GT(itsOwn, 0u);
    gone->removeFromParent();
    systems.erase(systems.begin());
    EXPECT_EQ(budget.particles(), liveIn(systems));
    EXPECT_EQ(budget.particles(), ParticleBudget::kMostParticles - itsOwn);
    step(60);
    EXPECT_EQ(liveIn(systems), ParticleBudget::kMostParticles);
    EXPECT_EQ(budget.particles(), ParticleBudget::kMostParticles);
}

TEST_F(ParticleLimitsTest, ASceneHoldsAtMostItsSystemsAndTheRestShowNothing) {
    // Endless: none of them would ever end by itself.
    const std::string path = write(
        "endless", {{"maxParticles", "4"}, {"emissionRate", "60"}, {"particleLifespan", "5"}});
    const ParticleBudget& budget = scene->getParticleBudget();
    const int extra = 5;
    for (int i = 0; i < ParticleBudget::kMostSystems + extra; ++i) emitter(path, true);
    EXPECT_EQ(budget.systems(), ParticleBudget::kMostSystems);
    step(30);
    EXPECT_EQ(scene->getChildrenCount(), static_cast<std::size_t>(ParticleBudget::kMostSystems))
        << "the refused ones removed themselves";
    EXPECT_EQ(budget.particles(), 4u * ParticleBudget::kMostSystems);
    EXPECT_EQ(reports(), std::vector<std::string>{"particle file " + path +
                                                  ": the scene already holds 16 particle "
                                                  "systems; this one shows nothing"});

    // Their places come back when they go, and a new system is let in.
    scene->removeAllChildren();
    EXPECT_EQ(budget.systems(), 0);
    EXPECT_EQ(budget.particles(), 0u);
    ParticleSystem* late = emitter(path);
    step(10);
    EXPECT_EQ(late->getParticleCount(), 4u);
    EXPECT_FALSE(late->isFinished());
}

}  // namespace
}  // namespace engine_test
