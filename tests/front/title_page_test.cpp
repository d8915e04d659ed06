// The title page as a player meets it: its music, voice, season look, start button, the Christmas
// eyes and snow, and the exit question on the Back key.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/SceneChanges.h"
#include "core/popup_message.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/platform.h"
#include "engine/sprite.h"
#include "front/index_page.h"
#include "front/snow.h"
#include "front/title_support.h"
#include "support/harness.h"

namespace {

using namespace tuppel_test;

// Steps frames until pred() holds; the frame it first held, or -1 after `seconds`.
long frameWhen(GameHarness& h, const std::function<bool()>& pred, double seconds) {
    // The predicate is tested before each step, so a condition that already holds returns the
    // current frame with no stepping; 5 seconds allow 300 steps.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        if (pred()) return h.frame();
        h.frames(1);
    }
    // The loop ends on a step it has not tested, so the state after that last step is checked
    // here.
    return pred() ? h.frame() : -1;
}

// An exact match anywhere in the list counts, however old. Polled through frameWhen, it therefore
// gives the frame of the first occurrence, and repeats have to be counted separately.
bool seen(const std::vector<std::string>& list, const std::string& what) {
    return std::find(list.begin(), list.end(), what) != list.end();
}

// Leaves the title page for a fresh one through the loading scene.
void reenterTitle(GameHarness& h) {
    // The page being left has the same class name as the one awaited. The single frame lets the
    // change begin, as otherwise the wait below could be satisfied by the old page at once.
    goToTitle();
    h.frames(1);
    // The new page already counts as the scene while it fades in, so the end of the transition is
    // awaited too. A failed ASSERT here returns from this helper only, and the calling test goes
    // on.
    ASSERT_TRUE(h.runUntil(
        [&] {
            return h.sceneClass() == "index_page" &&
                   !engine::Director::getInstance()->isInTransition();
        },
        5));
}

// Each month gets a harness of its own and three entries to the page: from launch, with another
// track playing, and with the music stopped. Only the middle one may leave the track alone.
TEST(TitlePage, MusicOfTheSeasonStartsOnlyWhenNonePlays) {
    struct Case {
        int month;
        const char* track;
        float volume;
    };
    const Case cases[] = {
        {6, "snd/bgm/bgm_intro.mp3", 0.3f},
        {10, "snd/bgm/halloween.mp3", 0.6f},
        {11, "snd/bgm/xmas.mp3", 0.6f},
        {12, "snd/bgm/xmas.mp3", 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        GameHarness h;
        h.setNow(2026, c.month, 15);
        launchToTitle(h);
        auto* audio = engine::AudioEngine::getInstance();
        EXPECT_EQ(h.musicPath(), c.track);
        EXPECT_TRUE(h.musicPlaying());
        EXPECT_TRUE(audio->isMusicLooping());
        EXPECT_FLOAT_EQ(h.musicVolume(), c.volume);
        // The volume is set just before the track starts.
        const auto& calls = h.audio();
        // The search runs backward from the newest call, so std::next(play) is the call made just
        // before the last playMusic, not the one after it.
        auto play = std::find_if(calls.rbegin(), calls.rend(),
                                 [](const engine::AudioCall& a) { return a.op == "playMusic"; });
        ASSERT_NE(play, calls.rend());
        ASSERT_NE(std::next(play), calls.rend());
        EXPECT_EQ(std::next(play)->op, "musicVolume");

        // Another scene's track still playing goes on unchanged.
        audio->playBackgroundMusic("snd/bgm/barn.mp3", true);
        // Taken after the barn track was started, so that the test's own playMusic call is not
        // among those examined below.
        const std::size_t from = h.audio().size();
        reenterTitle(h);
        for (std::size_t i = from; i < h.audio().size(); ++i)
            EXPECT_NE(h.audio()[i].op, "playMusic");
        EXPECT_EQ(h.musicPath(), "snd/bgm/barn.mp3");
        EXPECT_TRUE(h.musicPlaying());

        // With the music stopped, the season's track starts again.
        audio->stopBackgroundMusic();
        reenterTitle(h);
        EXPECT_EQ(h.musicPath(), c.track);
        EXPECT_TRUE(h.musicPlaying());
        EXPECT_FLOAT_EQ(h.musicVolume(), c.volume);
    }
}

TEST(TitlePage, TitleVoicePlaysOnceTwoSecondsAfterThePageEnters) {
    struct Case {
        int device;
        const char* voice;
        const char* other;
    };
    // Only Korean gets title_1; Chinese shares title_0 with English.
    const Case cases[] = {
        {engine::platform::kEnglish, "snd/voice/title_0.mp3", "snd/voice/title_1.mp3"},
        {engine::platform::kKorean, "snd/voice/title_1.mp3", "snd/voice/title_0.mp3"},
        {engine::platform::kChineseSimplified, "snd/voice/title_0.mp3", "snd/voice/title_1.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        GameHarness h;
        h.setLanguage(c.device);
        // The launch is stepped by hand here, because launchToTitle would return too late to catch
        // the frame on which the page enters.
        h.launch();
        const long entered = frameWhen(
            h, [&] { return seen(h.sceneEvents(), "enter:index_page"); }, 15);
        ASSERT_GE(entered, 0);
        const long voiced = frameWhen(
            h, [&] { return seen(h.effectsPlayed(), c.voice); }, 5);
        // 120 frames are two seconds, counted from the start of the fade into the page, not from
        // its end. If the voice never came, voiced would be -1 and the difference negative.
        EXPECT_EQ(voiced - entered, 120);
        // Five more seconds leave room for a repeat or for the other language's voice to show up
        // before the counts are taken.
        h.advance(5);
        const auto effects = h.effectsPlayed();
        EXPECT_EQ(std::count(effects.begin(), effects.end(), c.voice), 1);
        EXPECT_FALSE(seen(effects, c.other));
    }
}

TEST(TitlePage, SeasonSetsTheLookTheEyesAndTheSnow) {
    struct Case {
        int month;
        const char* background;
        const char* start;
        const char* character;
        float characterY;
        bool xmas;
    };
    // October has music of its own but keeps the ordinary look, so its row matches June's apart
    // from the month.
    const Case cases[] = {
        {6, "img/index_page/barn_front_bg.png", kStartButton,
         "lwf/index_character/index_character.lwf", 200, false},
        {10, "img/index_page/barn_front_bg.png", kStartButton,
         "lwf/index_character/index_character.lwf", 200, false},
        {12, "img/xmas/barn_index_bg.png", kXmasStartButton,
         "lwf/xmas/index_cha_christ/index_cha_christ.lwf", 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        GameHarness h;
        h.setNow(2026, c.month, 15);
        index_page* page = launchToTitle(h);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(h.findByPicture(c.background).empty());
        engine::MenuItemImage* start = buttonShowing(h, c.start);
        ASSERT_NE(start, nullptr);
        ASSERT_NE(page->characterNode, nullptr);
        EXPECT_EQ(page->characterNode->getFile(), c.character);
        // The x works out to 512 - 512 = 0; only the height differs between the two characters.
        EXPECT_EQ(page->characterNode->getPosition(), engine::Vec2(1024 / 2 - 512, c.characterY));
        EXPECT_EQ(page->toyNode, nullptr);

        const auto eyes = h.findByPicture("img/xmas/barn_index_obj_eye.png");
        EXPECT_EQ(eyes.size(), c.xmas ? 2u : 0u);
        EXPECT_EQ(page->leftEye != nullptr, c.xmas);

        // The play sign pulses between 1.0 and 1.05 on the Christmas start button.
        engine::Sprite* sign = nullptr;
        // The sign is looked for among the button's direct children. The cast skips children that
        // are not sprites, and sign stays null outside the Christmas season.
        for (engine::Node* child : start->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite && sprite->getPicturePath() == "img/xmas/barn_index_bt_play.png")
                sign = sprite;
        }
        EXPECT_EQ(sign != nullptr, c.xmas);
        float largest = 0;
        // One second is sampled frame by frame, since the peak of the pulse may fall on any frame;
        // the tolerance covers a peak that lies between two frames.
        for (int i = 0; i < 60; ++i) {
            h.frames(1);
            if (sign) largest = std::max(largest, sign->getScale());
        }
        if (sign) {
            EXPECT_NEAR(largest, 1.05f, 0.01f);
        }

        // A touch moves nothing outside the season; snow falls only in it.
        h.touchDown(0, 1000, 10);
        h.advance(0.3);
        h.touchUp(0, 1000, 10);
        // Flakes come once a second and live 500 frames, so after more than three seconds on the
        // page at least one must be falling in December.
        h.advance(3);
        EXPECT_EQ(h.findAll<snow>().empty(), !c.xmas);
    }
}

TEST(TitlePage, StartButtonGoesToTheMapOfTheSeasonAndTheSnowGoesWithThePage) {
    struct Case {
        int month;
        const char* start;
        const char* map;
    };
    const Case cases[] = {{6, kStartButton, "map_page"}, {12, kXmasStartButton, "map_xmas"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        GameHarness h;
        h.setNow(2026, c.month, 15);
        launchToTitle(h);
        // The title voice sounds two seconds after the page enters. Waiting past it keeps it out
        // of the effects counted from the next line on, where the list must hold the pop alone.
        h.advance(2.5);
        const std::size_t from = h.audio().size();
        h.tapNode(buttonShowing(h, c.start));
        EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{kPop});
        // The map counts as the scene from the start of its fade, while the title page may still
        // be leaving, so the checks below wait for the transition to end.
        ASSERT_TRUE(h.runUntil(
            [&] {
                return h.sceneClass() == c.map &&
                       !engine::Director::getInstance()->isInTransition();
            },
            5));
        // The page's flakes went with it; the Christmas map makes flakes of its own.
        for (const snow* flake : h.findAll<snow>())
            EXPECT_EQ(flake->getParent(), h.scene()->getChildren().front());
        // The shared pointer to the page must be cleared once the page is gone, or later callers
        // would reach a dead object.
        EXPECT_EQ(index_page::sharedindex_page(), nullptr);
    }
}

TEST(TitlePage, ChristmasEyesFollowTheTouchClampedAndOneGlanceAtATime) {
    GameHarness h;
    h.setNow(2026, 12, 15);
    index_page* page = launchToTitle(h);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->leftEye, nullptr);
    // The eyes rest 28 points either side of x 512 at y 466, that is at (484, 466) and (540, 466).
    // Both take the same offset, measured from the point midway between them.
    const engine::Vec2 leftRest(512 - 28, 384 + 82), rightRest(512 + 28, 384 + 82);
    ASSERT_EQ(page->leftEye->getPosition(), leftRest);
    ASSERT_EQ(page->rightEye->getPosition(), rightRest);

    struct Case {
        engine::Vec2 touch;
        engine::Vec2 look;
    };
    // The x offset is half the distance from 512, held to 10 either way; the y offset is the whole
    // distance from 466, held to 4. The last row has x 30 / 2 = 15, cut to 10, and y -3, kept.
    const Case cases[] = {
        {{1024, 0}, {10, -4}},          // far right, far below: both clamped
        {{0, 768}, {-10, 4}},           // far left, far above
        {{520, 384 + 82 + 2}, {4, 2}},  // near the middle: half the x distance, y as is
        {{512 + 30, 384 + 82 - 3}, {10, -3}},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.touch.x);
        // Each case uses a new finger id from 1 to 4, apart from the extra fingers 100 and 101.
        h.touchDown(++id, c.touch.x, c.touch.y);
        h.frames(3);
        // A second finger while the eyes still move is ignored.
        h.touchDown(100, 512, 384 + 82);
        h.advance(0.3);
        EXPECT_NEAR(page->leftEye->getPositionX() - leftRest.x, c.look.x, 1e-3);
        EXPECT_NEAR(page->leftEye->getPositionY() - leftRest.y, c.look.y, 1e-3);
        EXPECT_NEAR(page->rightEye->getPositionX() - rightRest.x, c.look.x, 1e-3);
        EXPECT_NEAR(page->rightEye->getPositionY() - rightRest.y, c.look.y, 1e-3);

        // Lifting a finger sends them back; a touch while they glance back is ignored too.
        h.touchUp(100, 512, 384 + 82);
        h.frames(3);
        // Heeded, this touch would send the eyes to an offset of (10, 4) instead of letting them
        // reach their rest.
        h.touchDown(101, 1024, 768);
        h.advance(0.5);
        EXPECT_EQ(page->leftEye->getPosition(), leftRest);
        EXPECT_EQ(page->rightEye->getPosition(), rightRest);
        // The remaining fingers are lifted and the eyes given time to settle, so that the next
        // case does not start during a glance and have its touch ignored.
        h.touchUp(101, 1024, 768);
        h.touchUp(id, c.touch.x, c.touch.y);
        h.advance(0.5);
    }
}

TEST(TitlePage, ChristmasSnowFallsOneFlakeASecondFromAboveTheScreen) {
    GameHarness h;
    h.setNow(2026, 12, 15);
    h.launch();
    ASSERT_GE(frameWhen(
                  h, [&] { return seen(h.sceneEvents(), "enter:index_page"); }, 15),
              0);
    // frameWhen stops without a further step once its condition holds, so this is the very frame
    // on which the page entered.
    const long entered = h.frame();

    std::vector<long> births;
    int big = 0;
    std::size_t mostAlive = 0;
    // 3600 single steps make one minute. Stepping singly matters, as a flake is recognised as new
    // only on the one frame it stands at its starting height.
    for (int i = 0; i < 60 * 60; ++i) {
        h.frames(1);
        const auto flakes = h.findAll<snow>();
        mostAlive = std::max(mostAlive, flakes.size());
        for (snow* flake : flakes) {
            // A flake is removed on the frame it reaches -100, so none still found in the scene
            // may be that low.
            EXPECT_GT(flake->getPositionY(), -100.0f);
            // A flake stands at y 900 only on the frame it is made; the sway starts after it.
            if (flake->getPositionY() != 900.0f) continue;
            births.push_back(h.frame());
            EXPECT_GE(flake->getPositionX(), 0.0f);
            EXPECT_LE(flake->getPositionX(), 1024.0f);
            EXPECT_EQ(flake->getLocalZOrder(), 50);
            ASSERT_NE(flake->bodyClip, nullptr);
            if (flake->bodyClip->getFile() == "lwf/xmas/index_snow02/index_snow02.lwf") {
                ++big;
                EXPECT_EQ(flake->getContentSize(), engine::Size(100, 100));
                EXPECT_FLOAT_EQ(flake->getScale(), 1.0f);
            } else {
                EXPECT_EQ(flake->bodyClip->getFile(), "lwf/xmas/index_snow01/index_snow01.lwf");
                EXPECT_EQ(flake->getContentSize(), engine::Size(70, 70));
                EXPECT_FLOAT_EQ(flake->getScale(), 0.7f);
            }
            EXPECT_GT(flake->getNumberOfRunningActions(), 0);
        }
    }
    // With the first flake at frame 60 and one every 60 after it, the last falls due on frame
    // 3600, the final step, which makes sixty.
    ASSERT_EQ(births.size(), 60u);
    EXPECT_EQ(births.front() - entered, 60);
    for (std::size_t i = 1; i < births.size(); ++i) EXPECT_EQ(births[i] - births[i - 1], 60);
    // About one in three is big; each lives 500 frames, so nine fall at a time.
    EXPECT_GE(big, 10);
    EXPECT_LE(big, 30);
    // Flakes born at frames 0, 60 and so on to 480 are all alive together, nine in all; the first
    // goes at 500, before the tenth comes at 540.
    EXPECT_EQ(mostAlive, 9u);
}

TEST(TitlePage, EachBackPressStacksOneMoreExitQuestion) {
    struct Case {
        int device;
        const char* text;
    };
    const Case cases[] = {
        {engine::platform::kEnglish, "Are you sure want to exit?"},
        {engine::platform::kKorean, "정말 종료 하시겠습니까?"},
        {engine::platform::kChineseSimplified, "要结束游戏程序吗?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameHarness h;
        h.setLanguage(c.device);
        index_page* page = launchToTitle(h);
        ASSERT_NE(page, nullptr);
        // Letting go of a key other than Back must open no question.
        h.releaseKey(5);
        EXPECT_TRUE(h.findAll<popup_message>().empty());

        // Both presses come with no frame between them, and each must still add a question of its
        // own.
        h.pressBack();
        h.pressBack();
        h.advance(0.5);
        auto questions = h.findAll<popup_message>();
        ASSERT_EQ(questions.size(), 2u);
        for (popup_message* q : questions) {
            EXPECT_EQ(q->message.value_or(""), c.text);
            EXPECT_EQ(q->index, 2);
            // The page is cast to its delegate base before comparing, because the question holds a
            // pointer of that type.
            EXPECT_EQ(q->delegate, static_cast<popup_message_Delegate*>(page));
        }
        // The questions are found in the order they were opened, so the second lies on top and has
        // to be answered first.
        popup_message* first = questions[0];
        popup_message* second = questions[1];

        // No on the top question closes it alone; the page and its music stay.
        std::size_t from = h.audio().size();
        h.tapNode(second->noItem);
        // The closed question is looked for only after a frame has passed, and the pointer to it
        // is not used again.
        h.frames(1);
        EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{kPop});
        questions = h.findAll<popup_message>();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], first);
        EXPECT_EQ(h.sceneClass(), "index_page");
        EXPECT_TRUE(h.musicPlaying());
        EXPECT_FALSE(h.ended());

        from = h.audio().size();
        // With the upper question gone the tap reaches this one, and Yes ends the game at once,
        // with no further frame stepped.
        h.tapNode(first->okItem);
        EXPECT_EQ(h.effectsPlayed(from), std::vector<std::string>{kPop});
        EXPECT_TRUE(h.ended());
    }
}

}  // namespace
