// What keeps particle files from making a scene slow or big: each file read once and only up to
// the largest a particle file needs, each value within what a file can sensibly ask for without
// changing what it means, reported once for the file and key, and a scene's budget of living
// particles and particle systems; the game's own files read as they are, with nothing reported.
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
#include "engine/particle_file_cache.h"
#include "engine/particle_system.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

namespace fs = std::filesystem;
using engine::ParticleBudget;
using engine::ParticleSystem;

// Keys with their values as the file writes them ("nan", "1e9", "-inf", ...).
using Texts = std::vector<std::pair<const char*, const char*>>;

// The fixture gives each test an asset root of its own on disk, a log sink that collects what the
// engine says, and a scene already running. A test writes a file, makes emitters from it, steps
// frames, then compares both the systems' values and the collected lines with what the file should
// have led to.
class ParticleLimitsTest : public EngineTest {
protected:
    // The base comes first because it makes the view and the director that runScene needs. The
    // root is set and the sink added before the scene runs, so a test's first emitter already
    // finds its files and has its reports caught.
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes that run side by side out of each other's files.
        // Tests within one process share the name, which is why TearDown has to delete the
        // directory: a file left over would turn up in the next test.
        root = fs::temp_directory_path() / ("tuppel-particle-limits-" + std::to_string(getpid()));
        fs::create_directories(root / "particle");
        engine::Assets::instance().setRoot(root.string());
        // The sink writes into this fixture through `this`, so it must not outlive it. The
        // returned number is kept because it is what removeLogSink needs.
        sink = engine::addLogSink([this](const std::string& line) { logLines.push_back(line); });
        scene = runScene();
    }
    // The order matters. The sink goes first, so lines logged while the engine is taken down no
    // longer reach logLines; the engine goes next, and with it the scene and its systems; the
    // files go last, when the assets have been reset.
    void TearDown() override {
        engine::removeLogSink(sink);
        EngineTest::TearDown();
        fs::remove_all(root);
    }
    // Writes particle/<name>.plist; returns its path as the game names it.
    std::string write(const std::string& name, const Texts& keys) {
        return writeText(name, plist(keys));
    }
    // A second call with the same name replaces the text, which is how a test changes a file
    // behind the engine's back.
    std::string writeText(const std::string& name, const std::string& text) {
        const std::string path = "particle/" + name + ".plist";
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the whole text is on disk before the path is returned.
        std::ofstream(root / path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    // Values go in as raw text, which lets a case write "nan", "-inf" or "fast" where a number
    // belongs. Nothing is escaped, so keys and values must not hold markup characters.
    static std::string plist(const Texts& keys) {
        std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        for (const auto& [key, value] : keys)
            text += std::string("<key>") + key + "</key><real>" + value + "</real>\n";
        return text + "</dict></plist>\n";
    }
    // Auto-removal is off unless asked for, so the scene keeps the system and the returned pointer
    // stays good while the test steps. With it on, a finished system leaves the scene and may be
    // destroyed: hold it in a RefPtr if it is to be looked at after stepping.
    ParticleSystem* emitter(const std::string& path, bool autoRemove = false) {
        auto* system = ParticleSystem::create(path);
        system->setAutoRemoveOnFinish(autoRemove);
        scene->addChild(system);
        return system;
    }
    // Picks out the log lines that start with "particle file", which takes in the reports on a
    // key, on a file not found or unreadable, and on the scene's budget. Lines are never cleared
    // during a test, so the result covers everything since SetUp.
    std::vector<std::string> reports() const {
        std::vector<std::string> out;
        for (const std::string& line : logLines)
            if (line.rfind("particle file", 0) == 0) out.push_back(line);
        return out;
    }
    // The file's reports are `wanted` ("particle file PATH: " before each), in any order, each
    // made once.
    void expectReports(const std::string& path, const std::vector<std::string>& wanted,
                       const std::string& title) const {
        // Both lists are sorted and compared whole, so a report made twice fails as an extra
        // entry. The comparison takes in all reports of the test, not just those for `path`; a
        // test that uses several files has to filter for itself.
        std::vector<std::string> expected;
        for (const std::string& r : wanted) expected.push_back("particle file " + path + ": " + r);
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> made = reports();
        std::sort(made.begin(), made.end());
        EXPECT_EQ(made, expected) << title;
    }
    // Counts from the systems themselves, so it can be held against the budget's own running
    // total. Each pointer must still be alive, so a system that was let go has to be taken off the
    // list first.
    std::size_t liveIn(const std::vector<ParticleSystem*>& systems) const {
        std::size_t n = 0;
        for (const ParticleSystem* s : systems) n += s->getParticleCount();
        return n;
    }

    fs::path root;
    int sink = 0;
    // Filled by the sink for as long as the test runs, with lines of all kinds; reports() does the
    // choosing.
    std::vector<std::string> logLines;
    // Not owned here: the director runs it, and the pointer is stale once the base's TearDown has
    // destroyed the director.
    engine::Scene* scene = nullptr;
};

// ---- Values a file can sensibly ask for

struct HostileCase {
    const char* title;
    // Names the plist and, through the lambda at the end of the instantiation, the test as well.
    // It must therefore be unique in its suite and made of letters, digits and underscores only.
    const char* file;
    Texts keys;
    std::vector<std::string> reports;  // after "particle file particle/<case>.plist: "
    // From here on, what a system must answer after clamping, not what the file says. maxParticles
    // doubles as the bound on living particles while the system runs.
    int maxParticles;
    float rate, duration, life, lifeVar;
    ParticleSystem::PositionType positionType;
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of the type.
// Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.title;
}

class ParticleHostileFile : public ParticleLimitsTest,
                            public ::testing::WithParamInterface<HostileCase> {};

// Covers the values right after loading, then two seconds of running with them.
TEST_P(ParticleHostileFile, IsClampedAndReportedOnceForEachKey) {
    const HostileCase& c = GetParam();
    const std::string path = write(c.file, c.keys);
    // The game makes a system anew for every snip: the file is read each time, reported once.
    ParticleSystem* first = emitter(path);
    // Held by a RefPtr because leaving the scene would otherwise let it go, and its values are
    // still to be read below.
    engine::RefPtr<ParticleSystem> second(emitter(path));
    // Leaves `first` alone with the scene's budget. Two emitters of 500 particles each would
    // together reach the bound of 500 and log one more line, which the count at the end would not
    // allow.
    second->removeFromParent();
    expectReports(path, c.reports, c.title);

    // The second system is checked too: its values must be clamped just like the first's, although
    // the log stays silent about them.
    for (const ParticleSystem* s : {first, second.get()}) {
        EXPECT_EQ(s->getTotalParticles(), c.maxParticles) << c.title;
        // With no rate in the file, it comes from the maximum over a life. The "tiny" row gives
        // 400 / 0.001 = 400000 a second, cut to 500; the "nan" row has a life of 0 and must end at
        // rate 0, not at a division by zero.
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
    // The texts were compared above, so the number is enough here to show that running added none.
    EXPECT_EQ(reports().size(), c.reports.size()) << "nothing more while it runs";
}

using PT = ParticleSystem::PositionType;
// The numbers closing each row are maxParticles, rate, duration, life and lifeVar, in that order.
// Reports quote a value as the log prints it, so 1e9 in the file becomes 1e+09. The 1e39 in "inf"
// is beyond what a float can hold, yet it must be reported as that number and not as infinity.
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
        HostileCase{
            "negative: nothing below nothing",
            "negative",
            {{"maxParticles", "-5"},
             {"emissionRate", "-3"},
             {"particleLifespan", "-1"},
             {"particleLifespanVariance", "-2"},
             {"duration", "-7"},
             {"startParticleSize", "-4"},
             {"positionType", "-1"}},
            {"duration -7 clamped to -1", "particleLifespan -1 clamped to 0",
             "particleLifespanVariance -2 clamped to 0", "positionType -1 out of range, 0 used",
             "maxParticles -5 clamped to 0", "emissionRate -3 clamped to 0"},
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

// ---- Clamps that keep what a value means

struct MeaningCase {
    const char* title;
    const char* file;
    Texts keys;
    std::vector<std::string> reports;  // after "particle file particle/<case>.plist: "
    ParticleSystem::PositionType positionType;
    // Whether particles start on the 50-point circle, and whether the blend counts as additive.
    bool radial, additive;
    // The largest finishing size a particle may get; -1: each keeps the size it started with.
    float endAtMost;
};
void PrintTo(const MeaningCase& c, std::ostream* os) {
    *os << c.title;
}

class ParticleMeaning : public ParticleLimitsTest,
                        public ::testing::WithParamInterface<MeaningCase> {};

// Where the row above asks for bounds, this asks that the result still means the same: a clamp
// must not turn a shrinking particle into one that keeps its size, and an unknown code must fall
// back to 0.
TEST_P(ParticleMeaning, AClampedOrUnknownValueMeansWhatTheFileAsked) {
    const MeaningCase& c = GetParam();
    // Particles of size 10 on a radial emitter's 50-point circle, when the file makes it radial.
    Texts keys = {{"maxParticles", "20"},
                  {"emissionRate", "60"},
                  {"particleLifespan", "1"},
                  {"startParticleSize", "10"},
                  {"maxRadius", "50"}};
    // The row's keys are added to the common ones, not put in their place. No row may repeat a
    // common key, or the file would hold it twice.
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    const std::string path = write(c.file, keys);
    ParticleSystem* first = emitter(path);
    engine::RefPtr<ParticleSystem> second(emitter(path));
    second->removeFromParent();
    expectReports(path, c.reports, "each once");

    EXPECT_EQ(first->getPositionType(), c.positionType);
    EXPECT_EQ(first->isAdditive(), c.additive);
    // Half a second at 60 a second offers about 30 particles, more than the 20 allowed, and a life
    // of one second means none has died yet.
    step(30);
    ASSERT_GT(first->getParticleCount(), 5u);
    for (const ParticleSystem::Particle& p : first->getParticles()) {
        // maxRadius is in the file for all rows, so this also shows that an emitter that is not
        // radial leaves it alone.
        ASSERT_EQ(p.startRadius, c.radial ? 50 : 0) << "radial or not";
        ASSERT_EQ(p.startSize, 10);
        // A negative endAtMost stands for "keeps its size". Rows without a finishing size use it
        // too, so a missing key has to act like -1.
        if (c.endAtMost < 0) {
            ASSERT_EQ(p.endSize, p.startSize);
        } else {
            // The bound is the finishing size plus its variance: -5 + 8 = 3 for "spread", -256 +
            // 256 = 0 for "vanish". At 0 each particle must shrink to nothing.
            ASSERT_LE(p.endSize, c.endAtMost);
            ASSERT_LE(p.size, p.startSize) << "no particle grows";
        }
    }
}

// A starting size below nothing is the file's own: with its variance a particle starts no larger
// than the two together allow, and one far below stays at nothing whatever its variance.
TEST_F(ParticleLimitsTest, AStartingSizeBelowNothingKeepsParticlesAsSmallAsTheFileAsked) {
    // atMost is size plus variance after clamping: -5 + 8 = 3, and -256 + 256 = 0. Bringing the
    // size up to 0 first would let the first case reach 8.
    const struct {
        const char* file;
        const char* size;
        const char* variance;
        float atMost;
        std::vector<std::string> reports;
    } kCases[] = {
        {"below", "-5", "8", 3, {}},
        {"far-below",
         "-1e9",
         "1e9",
         0,
         {"startParticleSize -1e+09 clamped to -256",
          "startParticleSizeVariance 1e+09 clamped to 256"}},
    };
    // Both emitters end up in the same scene, the first still running beside the second. At 200
    // particles each they stay under the scene's 500, so no budget report mixes in.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::string path = write(c.file, {{"maxParticles", "200"},
                                                {"emissionRate", "200"},
                                                {"particleLifespan", "1"},
                                                {"startParticleSize", c.size},
                                                {"startParticleSizeVariance", c.variance}});
        ParticleSystem* system = emitter(path);
        // About 100 particles by now, enough of them for the variance to show itself.
        step(30);
        ASSERT_GT(system->getParticleCount(), 50u);
        for (const ParticleSystem::Particle& p : system->getParticles())
            ASSERT_LE(p.startSize, c.atMost);
        std::vector<std::string> expected;
        for (const std::string& r : c.reports)
            expected.push_back("particle file " + path + ": " + r);
        std::vector<std::string> made;
        // The log still holds what earlier cases reported, so only lines for this path are taken.
        for (const std::string& line : reports())
            if (line.rfind("particle file " + path + ":", 0) == 0) made.push_back(line);
        // Only the made list is sorted, so a case must list its reports in sorted order already.
        // "startParticleSize -1e+09" does come before "startParticleSizeVariance", as a space
        // sorts before a letter.
        std::sort(made.begin(), made.end());
        EXPECT_EQ(made, expected);
    }
}

// After the reports come positionType, radial, additive and endAtMost. Codes are treated unlike
// amounts: one that is not known becomes 0 instead of moving to the nearest, so positionType 3
// gives FREE and not GROUPED, and 1.5 is not rounded.
INSTANTIATE_TEST_SUITE_P(
    Particles, ParticleMeaning,
    ::testing::Values(
        MeaningCase{"finishing size -1: each keeps its size",
                    "keep",
                    {{"finishParticleSize", "-1"}},
                    {},
                    PT::FREE,
                    false,
                    false,
                    -1},
        MeaningCase{"finishing size -5: each shrinks to nothing",
                    "shrink",
                    {{"finishParticleSize", "-5"}},
                    {},
                    PT::FREE,
                    false,
                    false,
                    0},
        MeaningCase{"finishing size -5 and variance 8: at most 3",
                    "spread",
                    {{"finishParticleSize", "-5"}, {"finishParticleSizeVariance", "8"}},
                    {},
                    PT::FREE,
                    false,
                    false,
                    3},
        MeaningCase{"finishing size -1e9: clamped where no variance reaches above nothing",
                    "vanish",
                    {{"finishParticleSize", "-1e9"}, {"finishParticleSizeVariance", "1e9"}},
                    {"finishParticleSize -1e+09 clamped to -256",
                     "finishParticleSizeVariance 1e+09 clamped to 256"},
                    PT::FREE,
                    false,
                    false,
                    0},
        MeaningCase{"the last code each key knows",
                    "known",
                    {{"positionType", "2"}, {"emitterType", "1"}, {"blendFuncDestination", "1"}},
                    {},
                    PT::GROUPED,
                    true,
                    true,
                    -1},
        MeaningCase{"blend factors beyond one",
                    "factors",
                    {{"positionType", "1"}, {"blendFuncDestination", "32772"}},
                    {},
                    PT::RELATIVE,
                    false,
                    false,
                    -1},
        MeaningCase{"one past each key's codes",
                    "beyond",
                    {{"positionType", "3"}, {"emitterType", "2"}, {"blendFuncDestination", "777"}},
                    {"positionType 3 out of range, 0 used", "emitterType 2 out of range, 0 used",
                     "blendFuncDestination 777 out of range, 0 used"},
                    PT::FREE,
                    false,
                    false,
                    -1},
        MeaningCase{
            "a code is a whole number",
            "fraction",
            {{"positionType", "1.5"}, {"emitterType", "0.5"}, {"blendFuncDestination", "1.5"}},
            {"positionType 1.5 out of range, 0 used", "emitterType 0.5 out of range, 0 used",
             "blendFuncDestination 1.5 out of range, 0 used"},
            PT::FREE,
            false,
            false,
            -1}),
    [](const auto& row) { return std::string(row.param.file); });

// ---- Reading a file

TEST_F(ParticleLimitsTest, AFileIsReadOnceForEverySystemMadeFromIt) {
    // A puff at each snip, as the scissors make them: each gone before the next but one.
    const std::string path = write("once", {{"maxParticles", "7"},
                                            {"emissionRate", "60"},
                                            {"duration", "0.1"},
                                            {"particleLifespan", "0.1"}});
    // It removes itself when done, so the RefPtr is what keeps it readable after the loop.
    engine::RefPtr<ParticleSystem> first(emitter(path, true));
    // Changed on disk, even broken: the systems made after it are made from the first read.
    writeText("once", "not a property list");
    // A puff lasts about 0.1 s of emission and 0.1 s of life, some 12 frames, so 20 frames see it
    // out. With 41 systems in all against a scene's 16, the loop also depends on finished ones
    // giving their places back.
    for (int snip = 0; snip < 40; ++snip) {
        ParticleSystem* again = emitter(path, true);
        // Read before stepping, since `again` may be destroyed during the step.
        EXPECT_EQ(again->getTotalParticles(), 7);
        step(20);
    }
    EXPECT_EQ(first->getTotalParticles(), 7);
    EXPECT_TRUE(first->isFinished());
    // Finished systems have to take themselves out, the held one included.
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(reports(), std::vector<std::string>{});
}

struct ReadCase {
    const char* title;
    const char* file;
    // The file's size, filled out with a comment; 0 writes no file, -1 writes a broken one.
    long long bytes;
    // The start of the expected line; the path is added to it when comparing.
    const char* report;  // "" for none
};
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.title;
}

class ParticleRead : public ParticleLimitsTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ParticleRead, AFileTooLargeOrUnreadableShowsNothingAndIsLoggedOnce) {
    const ReadCase& c = GetParam();
    const std::string path = std::string("particle/") + c.file + ".plist";
    const std::string whole =
        plist({{"maxParticles", "7"}, {"emissionRate", "60"}, {"particleLifespan", "1"}});
    // Half of the text breaks off before the closing tags, so it is no longer a whole property
    // list.
    if (c.bytes < 0) {
        writeText(c.file, whole.substr(0, whole.size() / 2));
    } else if (c.bytes > 0) {
        const std::string open = "<!-- ", close = " -->\n";
        // The comment's marks and the list itself count towards the size. `bytes` must be larger
        // than all of them together, as the subtraction is unsigned and would wrap round.
        const std::size_t pad =
            static_cast<std::size_t>(c.bytes) - whole.size() - open.size() - close.size();
        writeText(c.file, open + std::string(pad, 'x') + close + whole);
        // Guards the sum above: the rows differ by a single byte, so a file one byte off would
        // test the wrong side of the bound.
        ASSERT_EQ(fs::file_size(root / path), static_cast<std::uintmax_t>(c.bytes));
    }
    const bool readable = *c.report == '\0';
    // Plain pointers will do although auto-removal is on: the files set no duration, and a system
    // that shows nothing does not count as finished either, so none leaves the scene. Twelve
    // systems also stay below the scene's 16.
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 12; ++i) {
        systems.push_back(emitter(path, true));
        step(20);
    }
    for (const ParticleSystem* s : systems) {
        EXPECT_EQ(s->getTotalParticles(), readable ? 7 : 0) << c.title;
        EXPECT_EQ(s->getParticleCount() > 0, readable) << c.title;
        EXPECT_FALSE(s->isFinished()) << c.title;
    }
    // Twelve systems were made from the path, yet a single line is expected for a file that can't
    // be read.
    EXPECT_EQ(reports(), readable ? std::vector<std::string>{}
                                  : std::vector<std::string>{std::string(c.report) + path})
        << c.title;
}

// Signed to fit ReadCase::bytes. The rows at this size and one byte above it fix the bound as
// inclusive.
constexpr auto kLargest = static_cast<long long>(engine::ParticleFileCache::kLargestFile);
INSTANTIATE_TEST_SUITE_P(
    Particles, ParticleRead,
    ::testing::Values(
        ReadCase{"as large as a particle file may be: read", "largest", kLargest, ""},
        ReadCase{"a byte larger: unreadable", "larger", kLargest + 1, "particle file unreadable: "},
        ReadCase{"no property list: unreadable", "broken", -1, "particle file unreadable: "},
        ReadCase{"missing: not found", "missing", 0, "particle file not found: "}),
    [](const auto& row) { return std::string(row.param.file); });

TEST_F(ParticleLimitsTest, TheGamesOwnFilesReadAsTheyAreAndReportNothing) {
    ParticleSystem* bubbles = emitter("particle/clean.plist");
    ParticleSystem* wool = emitter("particle/cut.plist");
    // Two seconds: long past the wool's end at 0.3 + 0.6 = 0.9 s at the latest, while the bubbles
    // have no end.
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
    // The finished wool holds no particles any more, but with auto-removal off it is still in the
    // scene and so still counts as a system.
    EXPECT_EQ(scene->getParticleBudget().particles(), bubbles->getParticleCount());
    EXPECT_EQ(scene->getParticleBudget().systems(), 2);
}

// ---- A scene's budget

TEST_F(ParticleLimitsTest, LiveParticlesOfAScenePauseEmissionAtTheBound) {
    const std::string path = write(
        "flood", {{"maxParticles", "500"}, {"emissionRate", "500"}, {"particleLifespan", "0.5"}});
    std::vector<ParticleSystem*> systems;
    // Each alone would settle near 500 x 0.5 = 250 living particles, so the four want about 1000,
    // twice what the scene allows.
    for (int i = 0; i < 4; ++i) systems.push_back(emitter(path));
    const ParticleBudget& budget = scene->getParticleBudget();
    std::size_t most = 0;
    for (int f = 0; f < 120; ++f) {
        step();
        // Checked after each frame, so births and deaths must both reach the budget within the
        // frame they happen in.
        ASSERT_EQ(budget.particles(), liveIn(systems)) << "frame " << f;
        most = std::max(most, liveIn(systems));
    }
    // Equality says two things: the bound is reached, and no frame went over it.
    EXPECT_EQ(most, ParticleBudget::kMostParticles);
    // Four systems wait again and again, but share one file, so one line is expected.
    EXPECT_EQ(reports(), std::vector<std::string>{"particle file " + path +
                                                  ": the scene already holds 500 particles; "
                                                  "emission waits"});

    // A system that leaves gives its particles back, and the others' emission goes on.
    engine::RefPtr<ParticleSystem> gone(systems.front());
    // Taken before the system leaves, as the sum below needs what it held at that moment.
    const std::size_t itsOwn = gone->getParticleCount();
    ASSERT_GT(itsOwn, 0u);
    gone->removeFromParent();
    systems.erase(systems.begin());
    // No step comes between, so the particles must be given back on leaving and not at the next
    // frame.
    EXPECT_EQ(budget.particles(), liveIn(systems));
    EXPECT_EQ(budget.particles(), ParticleBudget::kMostParticles - itsOwn);
    // The remaining three could hold about 750, enough to fill the freed room within a second.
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
    // Auto-removal is on for the sake of the refused ones: a system let in never finishes here, so
    // any that go were refused.
    for (int i = 0; i < ParticleBudget::kMostSystems + extra; ++i) emitter(path, true);
    // Holds before a single frame has run: a place is taken on entering the scene.
    EXPECT_EQ(budget.systems(), ParticleBudget::kMostSystems);
    step(30);
    EXPECT_EQ(scene->getChildrenCount(), static_cast<std::size_t>(ParticleBudget::kMostSystems))
        << "the refused ones removed themselves";
    // Each system is full after 30 frames and a life of 5 s keeps it so. The 64 particles stay far
    // below the scene's 500, so only the bound on systems is at work.
    EXPECT_EQ(budget.particles(), 4u * ParticleBudget::kMostSystems);
    EXPECT_EQ(reports(), std::vector<std::string>{"particle file " + path +
                                                  ": the scene already holds 16 particle "
                                                  "systems; this one shows nothing"});

    // Their places come back when they go, and a new system is let in.
    scene->removeAllChildren();
    EXPECT_EQ(budget.systems(), 0);
    EXPECT_EQ(budget.particles(), 0u);
    // Made from the same endless file: having been refused before must not count against the path
    // once there is room.
    ParticleSystem* late = emitter(path);
    step(10);
    EXPECT_EQ(late->getParticleCount(), 4u);
    EXPECT_FALSE(late->isFinished());
}

}  // namespace
}  // namespace engine_test
