// The clip runtime: labels that end with "<label>_done", loops and chains through handlers,
// restarts, stops, and clips that advance while hidden but never while the main loop is stopped.
#include "engine/clip_node.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/sprite.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

using engine::ClipInfo;
using engine::ClipNode;
using engine::Node;
using engine::RefPtr;
using engine::Scene;

// SetUp registers testClip() under this path, so the lengths these tests count on come from there.
const char* const kClip = "lwf/test/test.lwf";

// The number beside each label is its length in frames: "breath" started at frame 0 ends at frame
// 30. "blink" has length 0 and still needs one frame to end. Both movies hold a "blink", since
// labels belong to a movie.
ClipInfo testClip() {
    ClipInfo info;
    info.stage = {190, 175};
    info.movies["m"] = {{"breath", 30}, {"blink", 0}, {"laugh", 10}, {"crow", 30}, {"turn", 10}};
    info.movies["n"] = {{"walk", 20}, {"blink", 0}};
    // Names the description does not list are ignored; a lenient clip would play them at the
    // default length.
    info.lenient = false;
    return info;
}

// Each test starts with one clip on stage and the frame count at 0, so the numbers in `fired` can
// be worked out by adding label lengths to the frames at which plays began.
class ClipTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Registered before make(), because create looks the description up at once; a path nobody
        // describes gets the default 100x100 stage and lenient playing.
        ClipNode::registerClip(kClip, testClip());
        scene = runScene();
        frame = 0;
        clip = make();
        scene->addChild(clip);
    }

    // The clip comes back without a parent: the caller adds it to a node or, to keep it off stage
    // across frames, holds it in a RefPtr.
    ClipNode* make() { return ClipNode::create(kClip); }

    // Writes "<frame>:<event>" each time `event` fires on `c`.
    void record(ClipNode* c, const std::string& event, const std::string& tag = "") {
        // `event` and `tag` are copied because the handler outlives this call, while `frame` is
        // read through `this` when the event fires. With the tag "a:", a blink ending in frame 1
        // is recorded as "1:a:blink_done".
        c->AddEventHandler(event, [this, event, tag](ClipNode::Movie*, ClipNode::Button*) {
            fired.push_back(std::to_string(frame) + ":" + tag + event);
        });
    }
    // Starts `label` again each time it ends.
    void loop(ClipNode* c, const std::string& movie, const std::string& label) {
        // The plain pointer adds no reference, so a looping clip does not keep itself alive
        // through its own handler.
        c->AddEventHandler(label + "_done", [c, movie, label](ClipNode::Movie*, ClipNode::Button*) {
            c->GotoAndPlayMovie(movie, label);
        });
    }

    Scene* scene = nullptr;
    ClipNode* clip = nullptr;
    std::vector<std::string> fired;
};

using Fired = std::vector<std::string>;

// The handler restarts the label in the very frame it ends, so no frame is lost between rounds:
// 30, 60, 90. The restart at 90 is also why the clip still counts as playing at the end.
TEST_F(ClipTest, ALabelLoopsThroughItsDoneHandler) {
    record(clip, "breath_done");
    loop(clip, "m", "breath");
    clip->GotoAndPlayMovie("m", "breath");
    step(90);
    EXPECT_EQ(fired, (Fired{"30:breath_done", "60:breath_done", "90:breath_done"}));
    EXPECT_EQ(clip->currentLabel("m"), "breath");
    EXPECT_TRUE(clip->isPlaying("m"));
}

TEST_F(ClipTest, SeveralHandlersRunInOrderAndEachPlayFiresOnce) {
    std::vector<std::string> calls;
    // As the yard sheep do: another handler on every tap, each restarting the same label; one
    // of them adds yet another while the event fires.
    for (int i = 1; i <= 3; ++i) {
        clip->AddEventHandler("crow_done", [this, i, &calls](ClipNode::Movie* movie,
                                                             ClipNode::Button*) {
            calls.push_back(std::to_string(frame) + ":" + std::to_string(i) + ":" + movie->name);
            // In frame 30 all three handlers restart "crow", each replacing the play the one
            // before began. One play is left, so every handler runs once in frame 60, not three
            // times.
            clip->GotoAndPlayMovie("m", "crow");
            // The frame check adds the fourth handler only once. Added while the event is firing,
            // it misses that round and first runs in frame 60, after the older three.
            if (i == 1 && frame == 30)
                clip->AddEventHandler("crow_done",
                                      [this, &calls](ClipNode::Movie*, ClipNode::Button*) {
                                          calls.push_back(std::to_string(frame) + ":4");
                                      });
        });
    }
    clip->GotoAndPlayMovie("m", "crow");
    step(60);
    EXPECT_EQ(calls, (Fired{"30:1:m", "30:2:m", "30:3:m", "60:1:m", "60:2:m", "60:3:m", "60:4"}));
}

// `movie` and `label` name the second play, begun 20 frames after "crow" on movie "m"; `fired`
// lists the events expected from both plays, in order.
struct RestartCase {
    const char* name;
    const char* movie;
    const char* label;
    Fired fired;
};

// "crow" alone would end at 30. The second play begins at 20, so "crow" again ends at 50, "turn"
// at 20 + 10 = 30 and "walk" at 20 + 20 = 40.
const RestartCase kRestartCases[] = {
    // The interrupted play fires nothing; the new one runs its full length.
    {"SameLabel", "m", "crow", {"50:crow_done"}},
    {"OtherLabel", "m", "turn", {"30:turn_done"}},
    // Movies play side by side: starting one leaves the other's end alone.
    {"OtherMovie", "n", "walk", {"30:crow_done", "40:walk_done"}},
};

TEST_F(ClipTest, ARestartCancelsThePendingEndOfThatMovie) {
    for (const RestartCase& c : kRestartCases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        ClipNode* fresh = make();
        scene->addChild(fresh);
        for (const char* e : {"crow_done", "turn_done", "walk_done"}) record(fresh, e);
        frame = 0;
        fresh->GotoAndPlayMovie("m", "crow");
        step(20);
        fresh->GotoAndPlayMovie(c.movie, c.label);
        // Runs on to frame 100, well past the last expected end, so an end that should have been
        // cancelled would show up as an extra entry.
        step(80);
        EXPECT_EQ(fired, c.fired);
        fresh->removeFromParent();
    }
}

// A label of length 0 ends in the next frame, not inside GotoAndPlayMovie. Otherwise the restart
// in the handler would call itself without end.
TEST_F(ClipTest, AZeroLengthLabelRestartedByItsHandlerFiresOncePerFrame) {
    record(clip, "blink_done");
    loop(clip, "m", "blink");
    clip->GotoAndPlayMovie("m", "blink");
    step(4);
    EXPECT_EQ(fired, (Fired{"1:blink_done", "2:blink_done", "3:blink_done", "4:blink_done"}));
}

// The limit of one end per frame must not rest on the main loop's frame count alone: that count
// stands still here, yet three updates must give three ends.
TEST_F(ClipTest, AClipSteppedByHandStillCountsEachCallAsAFrame) {
    int ends = 0;
    clip->AddEventHandler("blink_done", [this, &ends](ClipNode::Movie*, ClipNode::Button*) {
        ++ends;
        clip->GotoAndPlayMovie("m", "blink");
    });
    clip->GotoAndPlayMovie("m", "blink");
    for (int i = 0; i < 3; ++i) clip->update(kDt);  // no main loop in between
    EXPECT_EQ(ends, 3);
}

// The clip started by a handler waits for the next frame even if its own update is still to come
// in this one. The two therefore take turns, one event a frame, instead of setting each other off
// within a single frame.
TEST_F(ClipTest, TwoClipsStartingEachOtherFromHandlersDoNotRunAway) {
    ClipNode* other = make();
    scene->addChild(other);
    record(clip, "blink_done", "a:");
    record(other, "blink_done", "b:");
    clip->AddEventHandler("blink_done", [other](ClipNode::Movie*, ClipNode::Button*) {
        other->GotoAndPlayMovie("m", "blink");
    });
    other->AddEventHandler("blink_done", [this](ClipNode::Movie*, ClipNode::Button*) {
        clip->GotoAndPlayMovie("m", "blink");
    });
    clip->GotoAndPlayMovie("m", "blink");
    step(4);
    EXPECT_EQ(fired,
              (Fired{"1:a:blink_done", "2:b:blink_done", "3:a:blink_done", "4:b:blink_done"}));
}

TEST_F(ClipTest, ALabelWithNoFollowUpHoldsItsLastFrame) {
    record(clip, "laugh_done");
    clip->GotoAndPlayMovie("m", "laugh");
    step(100);
    EXPECT_EQ(fired, Fired{"10:laugh_done"});
    // Playing and the current label are separate: the label stays known after its end, though
    // nothing is running.
    EXPECT_FALSE(clip->isPlaying("m"));
    EXPECT_EQ(clip->currentLabel("m"), "laugh");
}

TEST_F(ClipTest, HiddenClipsGoOnAdvancing) {
    // The held chick's clip: hidden, inside an invisible sprite that is hidden too.
    engine::Sprite* bird = engine::Sprite::create("img/dummy/blank.png");
    bird->setOpacity(0);
    bird->setVisible(false);
    scene->addChild(bird);
    ClipNode* held = make();
    // Hidden itself as well as under a hidden parent, so neither flag may hold back the count; the
    // ends come at 30 and 60 as for a visible clip.
    held->setVisible(false);
    bird->addChild(held);
    record(held, "breath_done");
    loop(held, "m", "breath");
    held->GotoAndPlayMovie("m", "breath");
    step(60);
    EXPECT_EQ(fired, (Fired{"30:breath_done", "60:breath_done"}));
}

TEST_F(ClipTest, AStoppedMainLoopFreezesClips) {
    record(clip, "breath_done");
    loop(clip, "m", "breath");
    clip->GotoAndPlayMovie("m", "breath");
    step(10);
    director()->stopAnimation();
    step(100);
    EXPECT_TRUE(fired.empty());
    director()->startAnimation();
    // The clip had run 10 frames before the stop, so the 20 after it complete the 30 of "breath";
    // the 100 stopped frames add nothing.
    frame = 10;  // count running frames only
    step(20);
    EXPECT_EQ(fired, Fired{"30:breath_done"});
}

TEST_F(ClipTest, StopMovieCancelsThePendingEnd) {
    record(clip, "breath_done");
    clip->GotoAndPlayMovie("m", "breath");
    step(10);
    clip->StopMovie("m");
    step(100);
    EXPECT_TRUE(fired.empty());
    EXPECT_FALSE(clip->isPlaying("m"));
    EXPECT_EQ(clip->currentLabel("m"), "breath");
    clip->GotoAndPlayMovie("m", "breath");
    step(30);
    // A play after a stop starts from the label's beginning: 10 + 100 + 30 = 140. Resuming the 20
    // frames that were left would have given 130.
    EXPECT_EQ(fired, Fired{"140:breath_done"});
}

TEST_F(ClipTest, AnUnknownMovieOrLabelDoesNothing) {
    record(clip, "breath_done");
    record(clip, "nope_done");
    clip->GotoAndPlayMovie("m", "breath");
    step(10);
    clip->GotoAndPlayMovie("m", "nope");
    clip->GotoAndPlayMovie("sheep9_04", "breath");  // a composed name the file does not hold
    step(20);
    // Neither unknown name disturbs the running play: "breath" began at 0 and ends at 10 + 20 =
    // 30.
    EXPECT_EQ(fired, Fired{"30:breath_done"});
    EXPECT_EQ(clip->currentLabel("m"), "breath");
    // The refused movie must not leave an entry behind in the current labels either.
    EXPECT_EQ(clip->currentLabels().count("sheep9_04"), 0u);
}

TEST_F(ClipTest, PlaysGivenBeforeEntryStartCountingOnEntry) {
    // Without a parent, only this reference keeps the clip alive through the 50 frames before it
    // enters the scene.
    RefPtr<ClipNode> later(make());
    record(later.get(), "breath_done");
    later->GotoAndPlayMovie("m", "breath");
    step(50);
    EXPECT_TRUE(fired.empty());
    scene->addChild(later.get());
    step(30);
    // The 50 frames off stage do not count, so the end comes at 50 + 30 = 80.
    EXPECT_EQ(fired, Fired{"80:breath_done"});
}

TEST_F(ClipTest, AHandlerMayRemoveAndDestroyItsClip) {
    bool& destroyed = *newFlag();
    // Watch the clip's life through a probe child, destroyed with it.
    clip->addChild(Probe::create("child", nullptr, &destroyed));
    std::string fileSeenAfterRemoval;
    clip->AddEventHandler(
        "laugh_done", [this, &fileSeenAfterRemoval](ClipNode::Movie*, ClipNode::Button*) {
            clip->removeFromParent();
            fileSeenAfterRemoval = clip->getFile();  // still alive until the handlers are done
        });
    // Added after the handler that removes the clip, so its entry at frame 10 shows that the
    // remaining handlers of the event still run. "walk" would have ended at 20, by which time the
    // clip is gone.
    record(clip, "laugh_done");
    record(clip, "walk_done");
    clip->GotoAndPlayMovie("m", "laugh");
    clip->GotoAndPlayMovie("n", "walk");
    step(10);
    EXPECT_EQ(fileSeenAfterRemoval, kClip);
    EXPECT_EQ(fired, Fired{"10:laugh_done"});
    // The clip dies within the step that ran the handler. From here on `clip` points at nothing
    // and must not be used.
    EXPECT_TRUE(destroyed);
    step(20);
    EXPECT_EQ(fired, Fired{"10:laugh_done"});  // nothing fires for a clip that is gone
}

// No label is playing and no frame has passed, hence the 0. The event need not belong to a label
// either: testClip() has no "grap".
TEST_F(ClipTest, FireEventCallsTheHandlersOfThatEventByHand) {
    record(clip, "grap_done");
    record(clip, "breath_done");
    clip->fireEvent("grap_done");
    EXPECT_EQ(fired, Fired{"0:grap_done"});
}

TEST_F(ClipTest, TheStageHangsDownFromTheNodesPosition) {
    EXPECT_EQ(clip->getContentSize(), engine::Size(190, 175));
    EXPECT_EQ(clip->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_TRUE(clip->getInfo().exists);
}

// ---- Where descriptions come from

class ClipManifestTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir =
            std::filesystem::temp_directory_path() / ("tuppel-clips-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The stream is a temporary, closed at the end of this statement, so the whole manifest is
        // on disk before loadManifest reads it.
        std::ofstream(dir / "clips.json") << R"({"clips": {
            "lwf/farmer/farmer.lwf": {"stage": [400, 500], "defaultLength": 12,
                                      "movies": {"farmer": {"breath": 60, "ohno": 0}}},
            "lwf/smoke/smoke.lwf": {"stage": [80, 300]},
            "lwf/odd/odd.lwf": {"stage": "wide", "movies": {"x": {"a": "long", "b": -5}}}
        }})";
        engine::Assets::instance().loadManifest(dir.string());
        // Added after the manifest is loaded, so `lines` holds only what is logged by the lookups
        // and plays of the test itself.
        logSink = engine::addLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        // The sink writes to `lines` through `this`, so it goes before the fixture does.
        engine::removeLogSink(logSink);
        std::filesystem::remove_all(dir);
        EngineTest::TearDown();
    }
    std::filesystem::path dir;
    std::vector<std::string> lines;
    int logSink = 0;
};

TEST_F(ClipManifestTest, ListedClipsKnowTheirMoviesAndStage) {
    ClipInfo farmer = ClipNode::lookupClip("lwf/farmer/farmer.lwf");
    EXPECT_TRUE(farmer.exists);
    EXPECT_FALSE(farmer.lenient);
    EXPECT_EQ(farmer.stage, engine::Size(400, 500));
    EXPECT_EQ(farmer.defaultLength, 12);
    EXPECT_EQ(farmer.movies["farmer"]["breath"], 60);
    EXPECT_EQ(farmer.movies["farmer"]["ohno"], 0);

    // A stage-only entry plays whatever it is asked at the default length.
    ClipInfo smoke = ClipNode::lookupClip("lwf/smoke/smoke.lwf");
    EXPECT_TRUE(smoke.lenient);
    EXPECT_EQ(smoke.stage, engine::Size(80, 300));

    // Wrong types fall back instead of throwing.
    ClipInfo odd = ClipNode::lookupClip("lwf/odd/odd.lwf");
    EXPECT_EQ(odd.stage, engine::Size(100, 100));
    // A length that is not a number drops the label. It is checked with count because [] would
    // insert the missing entry.
    EXPECT_EQ(odd.movies["x"].count("a"), 0u);
    EXPECT_EQ(odd.movies["x"]["b"], 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ClipManifestTest, AnUnlistedMissingClipPlaysDefaultsAndIsReportedOnce) {
    Scene* scene = runScene();
    const std::string path = "lwf/nowhere/nowhere_" + std::to_string(::getpid()) + ".lwf";
    ClipNode* a = ClipNode::create(path);
    ClipNode* b = ClipNode::create(path);
    scene->addChild(a);
    scene->addChild(b);
    EXPECT_FALSE(a->getInfo().exists);
    EXPECT_EQ(a->getContentSize(), engine::Size(100, 100));
    // Two clips were created from the same path, but the log gets a single line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "clip not found: " + path), 1);

    // Loops keep going without assets: any label lasts 30 frames.
    int ends = 0;
    a->AddEventHandler("anything_done", [a, &ends](ClipNode::Movie*, ClipNode::Button*) {
        ++ends;
        a->GotoAndPlayMovie("whatever", "anything");
    });
    a->GotoAndPlayMovie("whatever", "anything");
    step(60);
    // Started at frame 0 and restarted by its handler, the label ends at 30 and 60.
    EXPECT_EQ(ends, 2);
}

TEST_F(ClipManifestTest, ARegisteredDescriptionWinsOverTheManifest) {
    ClipInfo mine;
    mine.stage = {1, 2};
    ClipNode::registerClip("lwf/farmer/farmer.lwf", mine);
    EXPECT_EQ(ClipNode::lookupClip("lwf/farmer/farmer.lwf").stage, engine::Size(1, 2));
    ClipNode::clearRegisteredClips();
    // Registering hides the manifest's entry without overwriting it, so clearing brings the
    // 400x500 stage back.
    EXPECT_EQ(ClipNode::lookupClip("lwf/farmer/farmer.lwf").stage, engine::Size(400, 500));
}

}  // namespace
}  // namespace engine_test
