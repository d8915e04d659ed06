// The game's benchmarks, printed as one table: every real scene entered through the game's own
// scene changes and played with scripted taps (mean and worst frame, the settings store's flush
// frames included, data folder on disk), the engine's scaling cases at 1000, 10 000 and 100 000
// nodes with their growth per tenfold, the Christmas map with 10 000 ornaments, one flush on the
// main thread and a one-hour headless session visiting every scene. Figures only: it asserts
// nothing. `--quick` runs everything briefly (a smoke run).
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_game.h"
#include "app/GameApp.h"
#include "core/Management.h"
#include "core/SceneChanges.h"
#include "engine/action.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/clip_node.h"
#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/file_utils.h"
#include "engine/host_bridge.h"
#include "engine/log.h"
#include "engine/platform.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/view.h"
#include "front/xmas_tree.h"

namespace {

using namespace bench;

struct Options {
    bool quick = false;
    double sceneSeconds = 3600;
    int maxNodes = 100000;
    std::string data = "bench-data";
    std::string headless;
    std::string only;         // one group: scenes, scaling, xmas, flush, headless
    std::string scalingCase;  // only the scaling cases whose name holds this
    bool noHeader = false;
};

// ---- Real scenes

struct SceneCase {
    const char* label;
    const char* name;
    void (*go)();
    int month;
};

void benchScenes(const Options& o) {
    const SceneCase cases[] = {
        {"title", "index_page", goToTitle, 6},
        {"farm map", "map_page", goToFarmMap, 6},
        {"barn", "barn_main", goToBarn, 6},
        {"sheep yard", "sheep_new_main", goToSheepYard, 6},
        {"sheep jumping", "sheep_main", goToSheepJump, 6},
        {"carrot field", "carrot_main", goToCarrot, 6},
        {"Christmas map", "map_xmas", goToXmasMap, 12},
        {"barn at Christmas", "barn_main", goToBarn, 12},
        {"Christmas carrot field", "carrot_main_xmas", goToCarrotXmas, 12},
    };
    for (const SceneCase& c : cases) {
        Game game(o.data, date(c.month, 10));
        game.reach("index_page", 20);
        c.go();
        game.reach(c.name);
        std::mt19937 random(7);
        // Below the corner buttons: the help popup would stop the loop for the rest of the hour.
        std::uniform_real_distribution<float> x(0, 1024), y(0, 620);
        const long frames = std::lround(o.sceneSeconds * 60);
        double total = 0, worst = 0;
        long counted = 0, left = 0, stopped = 0;
        float tx = 0, ty = 0;
        auto* director = engine::Director::getInstance();
        for (long f = 0; f < frames; ++f) {
            std::function<void()> input;
            // A tap every 0.75 s; back to the scene whenever one led away.
            if (f % 45 == 0) {
                tx = x(random), ty = y(random);
                input = [&] { Game::touch(engine::TouchPhase::Began, tx, ty); };
            } else if (f % 45 == 1) {
                input = [&] { Game::touch(engine::TouchPhase::Ended, tx, ty); };
            } else if (f % 45 == 30 && Game::sceneName() != c.name && !director->isInTransition() &&
                       !director->hasPendingScene()) {
                ++left;
                input = [&] { c.go(); };
            }
            double s = game.frame(input);
            if (!director->isAnimating()) ++stopped;
            // Only the frames this scene ran count (its entries included).
            if (Game::sceneName() != c.name) continue;
            ++counted;
            total += s;
            worst = std::max(worst, s);
        }
        row(std::string("scene ") + c.label + " (" + c.name + ")",
            fmt("mean %.2f us, worst %.3f ms", counted ? total / counted * 1e6 : 0, worst * 1e3),
            fmt("%.0f s of its frames, %.0f re-entries", counted / 60.0,
                static_cast<double>(left)) +
                (stopped ? fmt(", loop stopped %.0f s", stopped / 60.0) : std::string()) +
                "; goal worst < 1 ms");
    }
}

// ---- Scaling

class Busy : public engine::Sprite {
public:
    static Busy* create() {
        auto* b = new Busy();
        b->initWithFile("img/bench/busy.png");
        b->autorelease();
        return b;
    }
    void update(float) override { ++ticks; }
    long ticks = 0;
};

Busy* busySprite(int i) {
    Busy* b = Busy::create();
    b->setPosition(static_cast<float>(i % 100) * 10, static_cast<float>(i / 100 % 70) * 10);
    b->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(0.5f, {10, 0}), engine::MoveBy::create(0.5f, {-10, 0}))));
    b->scheduleUpdate();
    b->schedule([b](float) { ++b->ticks; }, 0.25f, "tick");
    return b;
}

// A bare engine with one running scene.
struct Stage {
    Stage() {
        engine::setLogToStderr(false);
        engine::Assets::instance().registerPictureSize("img/bench/busy.png", {20, 20});
        auto* d = engine::Director::getInstance();
        d->setOpenGLView(engine::View::createWithRect("bench", engine::Rect(0, 0, 1024, 768)));
        scene = engine::Scene::create();
        d->runWithScene(scene);
        d->mainLoop(static_cast<float>(kFrame));
    }
    ~Stage() {
        engine::Director::destroyInstance();
        engine::AutoreleasePool::drain();
        engine::Assets::instance().reset();
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    static void step() { engine::Director::getInstance()->mainLoop(static_cast<float>(kFrame)); }
    engine::Scene* scene = nullptr;
};

engine::Node* buildBusy(engine::Node* parent, int n) {
    auto* layer = engine::Node::create();
    parent->addChild(layer);
    for (int i = 0; i < n; ++i) layer->addChild(busySprite(i), i % 3);
    return layer;
}

// The scaling cases count the CPU time of this thread (what the work costs, page faults
// included), not the wall time another process on the machine may take a share of.
double threadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

using Case = std::function<double(int n)>;

void scaling(const Options& o, const char* what, const Case& measure) {
    if (!o.scalingCase.empty() && std::string(what).find(o.scalingCase) == std::string::npos)
        return;
    std::vector<double> seconds;
    std::string figure, growth;
    for (int n = 1000; n <= o.maxNodes; n *= 10) {
        // The best of three: the machine is shared, and a slower run says nothing of the code.
        double s = measure(n);
        for (int i = 0; i < 2; ++i) s = std::min(s, measure(n));
        if (!seconds.empty()) {
            growth += (growth.empty() ? "x" : ", x") + fmt("%.1f", s / seconds.back());
        }
        seconds.push_back(s);
        figure += (figure.empty() ? "" : " / ") + fmt("%.3g ms", s * 1e3);
    }
    row(std::string(what) + " (1k / 10k / 100k)", figure, "growth per tenfold " + growth);
}

void benchScaling(const Options& o) {
    // Built and torn down once untimed first, as a game does scene after scene: the first
    // time also pays for the heap growing into fresh pages.
    auto warmUp = [](Stage& stage, int n) {
        buildBusy(stage.scene, n)->removeFromParent();
        engine::AutoreleasePool::drain();
    };
    scaling(o, "build busy sprites in one parent (second time)", [&warmUp](int n) {
        Stage stage;
        warmUp(stage, n);
        double t0 = threadSeconds();
        buildBusy(stage.scene, n);
        engine::AutoreleasePool::drain();
        return (threadSeconds() - t0);
    });
    scaling(o, "tear them down (second time)", [&warmUp](int n) {
        Stage stage;
        warmUp(stage, n);
        engine::Node* layer = buildBusy(stage.scene, n);
        Stage::step();
        double t0 = threadSeconds();
        layer->removeFromParent();
        engine::AutoreleasePool::drain();
        return (threadSeconds() - t0);
    });
    // The frame in which they go, less a plain frame of the same nodes: what the removals cost.
    scaling(o, "1% remove themselves in one frame (beyond a plain frame)", [](int n) {
        Stage stage;
        engine::Node* layer = buildBusy(stage.scene, n);
        std::vector<engine::Node*> children = layer->getChildren();
        for (std::size_t i = 0; i < children.size(); i += 100)
            children[i]->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                                            engine::RemoveSelf::create()));
        Stage::step();
        double plain = 1e9, removal = 0;
        for (int f = 0; f < 8; ++f) {
            std::size_t before = layer->getChildrenCount();
            double t0 = threadSeconds();
            Stage::step();
            double s = (threadSeconds() - t0);
            if (layer->getChildrenCount() < before)
                removal = s;
            else
                plain = std::min(plain, s);
        }
        return std::max(0.0, removal - plain);
    });
    // Timed the second time round: the first also pays for the heap growing into fresh pages.
    scaling(o, "schedule a timer on each node (second round)", [](int n) {
        Stage stage;
        auto* layer = engine::Node::create();
        stage.scene->addChild(layer);
        for (int i = 0; i < n; ++i) layer->addChild(engine::Node::create());
        std::vector<engine::Node*> children = layer->getChildren();
        for (engine::Node* c : children) c->schedule([](float) {}, 1.0f, "timer");
        for (engine::Node* c : children) c->unschedule("timer");
        double t0 = threadSeconds();
        for (engine::Node* c : children) c->schedule([](float) {}, 1.0f, "timer");
        return (threadSeconds() - t0);
    });
    scaling(o, "one tap (1% of nodes listen)", [](int n) {
        Stage stage;
        engine::Node* layer = buildBusy(stage.scene, n);
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        const std::vector<engine::Node*> children = layer->getChildren();
        int hits = 0;
        for (std::size_t i = 0; i < children.size(); i += 100) {
            auto* l = engine::EventListenerTouchOneByOne::create();
            engine::Node* node = children[i];
            l->onTouchBegan = [node, &hits](engine::Touch* t, engine::Event*) {
                bool in = node->getBoundingBox().containsPoint(
                    node->getParent()->convertToNodeSpace(t->getLocation()));
                hits += in;
                return in;
            };
            dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        }
        Stage::step();
        // The first tap orders the listeners; the tree stands still after it, so the order holds.
        dispatcher->dispatchTouches(engine::TouchPhase::Began, {engine::TouchPoint{0, {1, 1}}});
        dispatcher->dispatchTouches(engine::TouchPhase::Ended, {engine::TouchPoint{0, {1, 1}}});
        constexpr int kTaps = 20;
        double t0 = threadSeconds();
        for (int i = 0; i < kTaps; ++i) {
            engine::Vec2 at(static_cast<float>(i * 37 % 1000), static_cast<float>(i * 53 % 700));
            dispatcher->dispatchTouches(engine::TouchPhase::Began, {engine::TouchPoint{0, at}});
            dispatcher->dispatchTouches(engine::TouchPhase::Ended, {engine::TouchPoint{0, at}});
        }
        return (threadSeconds() - t0) / kTaps;
    });
}

// ---- The Christmas map with many ornaments

void benchXmasMap(const Options& o, int ornaments) {
    Game game(o.data, date(12, 10));
    game.reach("index_page", 20);
    auto& list = Management::sharedManagement()->objDataList;
    list.clear();
    std::mt19937 random(3);
    for (int i = 0; i < ornaments; ++i)
        list.push_back({static_cast<int>(random() % 220 + 20),
                        static_cast<int>(random() % 320 + 60), static_cast<int>(random() % 40) - 20,
                        0.4f, static_cast<int>(i % 3 + 1)});
    goToXmasMap();
    double worst = 0, total = 0;
    for (int i = 0; i < 600 && !Game::settled("map_xmas"); ++i) {
        double s = game.frame();
        worst = std::max(worst, s), total += s;
    }
    // The tap lands on the tree, which is built from the ornaments.
    engine::Vec2 at(512, 400);
    std::vector<engine::Node*> stack{engine::Director::getInstance()->getRunningScene()};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (dynamic_cast<xmas_tree*>(n)) {
            const engine::Size& s = n->getContentSize();
            at = n->convertToWorldSpace({s.width / 2, s.height / 2});
            break;
        }
        for (engine::Node* c : n->getChildren()) stack.push_back(c);
    }
    for (int i = 0; i < 30; ++i) game.frame();
    constexpr int kTaps = 20;
    double taps = 0;
    for (int i = 0; i < kTaps; ++i) {
        auto t0 = Clock::now();
        Game::touch(engine::TouchPhase::Began, at.x, at.y);
        Game::touch(engine::TouchPhase::Ended, at.x, at.y);
        taps += since(t0);
        game.frame();
    }
    row(fmt("Christmas map, %.0f ornaments: enter", ornaments),
        fmt("%.2f ms (worst frame %.2f ms)", total * 1e3, worst * 1e3), "goal < 50 ms");
    row(fmt("Christmas map, %.0f ornaments: one tap", ornaments),
        fmt("%.4f ms", taps / kTaps * 1e3), "goal < 0.2 ms");
}

// ---- One flush

void benchFlush(const Options& o) {
    Game game(o.data, date(6, 10));
    game.reach("index_page", 20);
    auto* store = engine::SettingsStore::getInstance();
    constexpr int kFlushes = 50;
    double total = 0, worst = 0;
    for (int i = 0; i < kFlushes; ++i) {
        store->setIntegerForKey("bench_counter", i);
        auto t0 = Clock::now();
        store->flush();
        double s = since(t0);
        total += s, worst = std::max(worst, s);
        game.frame();
    }
    row("one flush of the settings store (main thread)",
        fmt("mean %.3f ms, worst %.3f ms", total / kFlushes * 1e3, worst * 1e3),
        "content changed before each");
}

// ---- The headless host: one hour visiting every scene

// From the map: the barn, the carrot field, the yard, and the yard's jumping game; a few taps in
// each, then the Back key (twice from the jumping game) and a tap where the map's exit question
// says no, should one have come up. Buttons in design points, as each season's map places them.
std::string sessionScript(double seconds, bool december) {
    const char* barn = "512 504";
    const char* carrot = december ? "152 434" : "182 264";
    const char* yard = december ? "912 314" : "872 284";
    std::string s = "at 12 tap 512 331\n";
    double t = 20;
    auto add = [&](const std::string& what) { s += fmt("at %.1f ", t) + what + "\n"; };
    for (int i = 0; t < seconds - 40; ++i) {
        const int which = i % 4;
        add(std::string("tap ") + (which == 0 ? barn : which == 1 ? carrot : yard));
        t += 4;
        if (which == 3) {
            add("tap 262 100");
            t += 4;
        }
        for (int k = 0; k < 6; ++k, t += 1)
            add(fmt("tap %.0f %.0f", 200 + k * 120, 150 + k % 3 * 150));
        add("key back");
        t += 3;
        if (which == 3) {
            add("key back");
            t += 3;
        }
        add("tap 662 234");
        t += 2;
    }
    return s;
}

void benchHeadless(const Options& o) {
    if (o.headless.empty()) return;
    const double seconds = o.quick ? 120 : 3600;
    std::string script = o.data + "-session.txt";
    for (const char* when : {"2026-06-10T10:00:00", "2026-12-10T10:00:00"}) {
        std::ofstream(script) << sessionScript(seconds, std::string(when).substr(5, 2) == "12");
        std::string dir = o.data + "-session";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::string trace = o.data + "-session.trace";
        std::filesystem::remove(trace);
        std::string command = "'" + o.headless + "' --script '" + script + "' --trace '" + trace +
                              "' --data '" + dir + "' --now " + when + " --seconds " +
                              fmt("%.0f", seconds);
        auto t0 = Clock::now();
        int rc = std::system(command.c_str());
        double wall = since(t0);
        std::ifstream in(trace);
        std::string line, names;
        std::vector<std::string> seen;
        while (std::getline(in, line)) {
            auto at = line.find("\"event\":\"enter\",\"f\"");
            auto n = line.find("\"name\":\"");
            if (at == std::string::npos || n == std::string::npos) continue;
            std::string name = line.substr(n + 8, line.find('"', n + 8) - n - 8);
            if (std::find(seen.begin(), seen.end(), name) == seen.end()) seen.push_back(name);
        }
        for (auto& s : seen) names += (names.empty() ? "" : " ") + s;
        row(std::string("headless session, ") + fmt("%.0f s of play", seconds) + " from " +
                std::string(when).substr(0, 10),
            fmt("%.0f x real time (%.2f s wall)", seconds / wall, wall),
            (rc ? "exit " + std::to_string(rc) + "; " : std::string()) + "scenes: " + names);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--quick") {
            o.quick = true;
            o.sceneSeconds = 5;
            o.maxNodes = 10000;
        } else if (a == "--scene-seconds") {
            o.sceneSeconds = std::atof(next().c_str());
        } else if (a == "--max-nodes") {
            o.maxNodes = std::atoi(next().c_str());
        } else if (a == "--data") {
            o.data = next();
        } else if (a == "--headless") {
            o.headless = next();
        } else if (a == "--only") {
            o.only = next();
        } else if (a == "--no-header") {
            o.noHeader = true;
        } else if (a == "--case") {
            o.scalingCase = next();
        } else {
            std::fprintf(stderr,
                         "usage: %s [--quick] [--scene-seconds S] [--max-nodes N] [--data DIR] "
                         "[--headless BIN] [--only GROUP] [--case TEXT]\n",
                         argv[0]);
            return 2;
        }
    }
    o.data = std::filesystem::absolute(o.data).string();
    if (!o.noHeader) header();
    auto wanted = [&o](const char* group) { return o.only.empty() || o.only == group; };
    if (wanted("scenes")) benchScenes(o);
    if (wanted("scaling")) benchScaling(o);
    if (wanted("xmas")) benchXmasMap(o, o.quick ? 1000 : 10000);
    if (wanted("flush")) benchFlush(o);
    if (wanted("headless")) benchHeadless(o);
    std::filesystem::remove_all(o.data);
    return 0;
}
