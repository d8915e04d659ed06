// The game's benchmarks, printed as one table: every real scene entered through the game's own
// scene changes and played with scripted taps (mean and worst frame, the settings store's flush
// frames included, data folder on disk), the frame of a scene change, the engine's scaling cases
// at 1000, 10 000 and 100 000 nodes with their growth per tenfold (teardown and self-removal beside
// a plain program holding the same heap blocks), the Christmas map with 10 000 ornaments (entered,
// then tapped once a second while the snow falls), the launch with as many stored, hanging one
// ornament, one flush on the main thread and a one-hour headless session visiting every scene.
// Figures only: no time is asserted. It fails (exit 1) only when a case does not do what its row
// names, such as a tap meant for the tree that leaves the map. `--quick` runs everything briefly
// (a smoke run).
#include <json/json.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/GameApp.h"
#include "bench_game.h"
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
#include "engine/menu.h"
#include "engine/platform.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "engine/view.h"
#include "front/xmas_obj.h"
#include "front/xmas_tree.h"
#include "heap_census.h"

namespace {

using namespace bench;

struct Options {
    bool quick = false;
    double sceneSeconds = 3600;
    int maxNodes = 100000;
    std::string data = "bench-data";
    std::string headless;
    std::string only;  // one group: scenes, change, scaling, xmas, launch, hang, flush, headless
    std::string scalingCase;  // only the scaling cases whose name holds this
    bool noHeader = false;
};

// A case that did not do what its row names: the row still prints, and the run fails.
int failures = 0;

void failed(const std::string& why) {
    std::fprintf(stderr, "tuppel-bench: %s\n", why.c_str());
    ++failures;
}

// Every node under `root` (itself included) that is a T.
template <class T>
std::vector<T*> nodesOf(engine::Node* root) {
    std::vector<T*> found;
    std::vector<engine::Node*> stack{root};
    while (!stack.empty()) {
        engine::Node* n = stack.back();
        stack.pop_back();
        if (!n) continue;
        if (auto* t = dynamic_cast<T*>(n)) found.push_back(t);
        for (engine::Node* c : n->getChildren()) stack.push_back(c);
    }
    return found;
}

// A node's own rectangle on screen (none of the benchmarks' nodes is rotated).
engine::Rect worldBox(const engine::Node* n) {
    const engine::Size& s = n->getContentSize();
    engine::Vec2 a = n->convertToWorldSpace({0, 0}),
                 b = n->convertToWorldSpace({s.width, s.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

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

// ---- Scene changes

// The frame in which the loading scene takes the stage: the outgoing scene exits and is torn down,
// and the loading scene builds the incoming one. Then the frame in which the fade to it starts
// and the new scene enters. Wall time, over tours of every scene through the game's own changes.
void benchSceneChanges(const Options& o) {
    struct Stop {
        const char* name;
        void (*go)();
    };
    struct Tour {
        int month;
        std::vector<Stop> stops;
    };
    const Tour tours[] = {
        {6,
         {{"map_page", goToFarmMap},
          {"barn_main", goToBarn},
          {"map_page", goToFarmMap},
          {"carrot_main", goToCarrot},
          {"map_page", goToFarmMap},
          {"sheep_new_main", goToSheepYard},
          {"sheep_main", goToSheepJump},
          {"sheep_new_main", goToSheepYard},
          {"map_page", goToFarmMap},
          {"index_page", goToTitle}}},
        {12,
         {{"map_xmas", goToXmasMap},
          {"barn_main", goToBarn},
          {"map_xmas", goToXmasMap},
          {"carrot_main_xmas", goToCarrotXmas},
          {"map_xmas", goToXmasMap},
          {"sheep_new_main", goToSheepYard},
          {"map_xmas", goToXmasMap},
          {"index_page", goToTitle}}},
    };
    const int rounds = o.quick ? 1 : 5;
    struct Figures {
        double total = 0, worst = 0;
        long count = 0;
        std::string worstChange;
        void add(double s, const std::string& change) {
            total += s, ++count;
            if (s > worst) worst = s, worstChange = change;
        }
        std::string figure() const {
            return fmt("mean %.3f ms, worst %.3f ms", count ? total / count * 1e3 : 0, worst * 1e3);
        }
    } teardown, entry;
    long missed = 0;
    for (const Tour& tour : tours) {
        Game game(o.data, date(tour.month, 10));
        game.reach("index_page", 20);
        auto* director = engine::Director::getInstance();
        for (int r = 0; r < rounds; ++r) {
            for (const Stop& stop : tour.stops) {
                const std::string change = Game::sceneName() + " to " + stop.name;
                stop.go();
                // Two frames bring a new scene on stage: the loading scene's, then the fade's.
                int staged = 0;
                for (int f = 0; f < 600 && !(staged >= 2 && Game::settled(stop.name)); ++f) {
                    engine::Scene* before = director->getRunningScene();
                    double s = game.frame();
                    if (director->getRunningScene() == before) continue;
                    if (staged == 0 && Game::sceneName() == "LoadingScene")
                        teardown.add(s, change);
                    else if (staged == 1)
                        entry.add(s, change);
                    ++staged;
                }
                if (staged != 2 || !Game::settled(stop.name)) {
                    std::fprintf(stderr, "tuppel-bench: %s came to %s\n", change.c_str(),
                                 Game::sceneName().c_str());
                    ++missed;
                }
            }
        }
    }
    row("scene change: frame that tears one scene down, builds the next", teardown.figure(),
        fmt("wall, %.0f changes; worst ", static_cast<double>(teardown.count)) +
            teardown.worstChange);
    row("scene change: frame the fade starts in (the new scene enters)", entry.figure(),
        fmt("wall, %.0f changes; worst ", static_cast<double>(entry.count)) + entry.worstChange);
    if (missed)
        failed(fmt("%.0f scene changes did not reach their scene", static_cast<double>(missed)));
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

// The busy sprites stand at local z 0 to kBusyTopZ, in turn.
constexpr int kBusyTopZ = 2;

engine::Node* buildBusy(engine::Node* parent, int n) {
    auto* layer = engine::Node::create();
    parent->addChild(layer);
    for (int i = 0; i < n; ++i) layer->addChild(busySprite(i), i % (kBusyTopZ + 1));
    return layer;
}

using Case = std::function<double(int n)>;

// One scaling row's figures: seconds at each number of nodes run.
struct Scaled {
    std::vector<double> seconds;
};

std::string nodesName(int n) {
    return n % 1000 == 0 ? fmt("%.0fk", n / 1000.0) : fmt("%.0f", n);
}

// Prints the row and answers its figures (none when --case leaves it out). Beside `plain`, the
// same case of a plain program, the row also gives how many times that program's time it takes.
// A case whose single runs scatter both ways takes the median of `medianOf` runs at 100 000
// nodes instead of the best of three, and three times as many runs at each tenfold fewer: the
// fewer the nodes, the more a single run scatters, and the cheaper it is.
Scaled scaling(const Options& o, const std::string& what, const Case& measure,
               const Scaled* plain = nullptr, const std::string& about = "", int medianOf = 0) {
    Scaled out;
    if (!o.scalingCase.empty() && what.find(o.scalingCase) == std::string::npos) return out;
    std::string figure, growth, sizes, ratio, counts;
    for (int n = 1000; n <= o.maxNodes; n *= 10) {
        // The best of three: the machine is shared, and a slower run says nothing of the code.
        // A median where a run may also come out too fast.
        double s = measure(n);
        if (medianOf > 0) {
            std::size_t count = static_cast<std::size_t>(medianOf);
            for (int k = n; k < 100000; k *= 10) count *= 3;
            std::vector<double> runs{s};
            while (runs.size() < count) runs.push_back(measure(n));
            std::nth_element(runs.begin(), runs.begin() + static_cast<long>(count / 2), runs.end());
            s = runs[count / 2];
            counts += (counts.empty() ? "" : " / ") + fmt("%.0f", static_cast<double>(count));
        } else {
            for (int i = 0; i < 2; ++i) s = std::min(s, measure(n));
        }
        if (!out.seconds.empty()) {
            growth += (growth.empty() ? "x" : ", x") + fmt("%.1f", s / out.seconds.back());
        }
        if (plain && out.seconds.size() < plain->seconds.size())
            ratio += (ratio.empty() ? "x" : " / x") +
                     fmt("%.2f", s / std::max(plain->seconds[out.seconds.size()], 1e-9));
        out.seconds.push_back(s);
        sizes += (sizes.empty() ? "" : " / ") + nodesName(n);
        figure += (figure.empty() ? "" : " / ") + fmt("%.3g", s * 1e3);
    }
    std::string note = growth.empty() ? std::string() : "growth per tenfold " + growth;
    if (!ratio.empty()) note = ratio + " the plain program's time; " + note;
    if (!about.empty()) note = about + "; " + note;
    if (medianOf > 0) note = "medians of " + counts + " runs; " + note;
    row(what + " (" + sizes + (medianOf > 0 ? "; median" : "; min of 3") + ", CPU ms)", figure,
        note);
    return out;
}

using Blocks = std::vector<std::size_t>;

// The heap blocks of one node, as the allocator sizes them: those it holds once on stage, largest
// first, and those allocated and freed again while it was built.
struct NodeBlocks {
    Blocks held;
    Blocks passing;
};

// A program of its own holding the same heap as the busy sprites: per node as many blocks as a
// busy sprite holds, of the same sizes, the first holding the addresses of the others, and one
// array of the nodes. Taking them down walks each node, reads every block and frees it: what a
// teardown cannot do without, whatever the engine.
class PlainNodes {
public:
    PlainNodes() = default;
    PlainNodes(const PlainNodes&) = delete;
    PlainNodes& operator=(const PlainNodes&) = delete;
    ~PlainNodes() { freeAll(); }

    // n nodes of `sizes` each; with `step`, every step-th node (the first included) has
    // `stepSizes` instead.
    void build(int n, const NodeBlocks& sizes, std::size_t step = 0,
               const NodeBlocks* stepSizes = nullptr) {
        nodes_.reserve(nodes_.size() + static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const bool other = step && stepSizes && static_cast<std::size_t>(i) % step == 0;
            nodes_.push_back(node(other ? *stepSizes : sizes));
        }
    }
    void freeAll() {
        for (void** n : nodes_) release(n);
        nodes_.clear();
        nodes_.shrink_to_fit();
    }
    // Frees every `step`-th node (the first included), then closes up the array once.
    void freeEvery(std::size_t step) {
        for (std::size_t i = 0; i < nodes_.size(); i += step)
            release(nodes_[i]), nodes_[i] = nullptr;
        nodes_.erase(std::remove(nodes_.begin(), nodes_.end(), nullptr), nodes_.end());
    }

private:
    static void* block(std::size_t size) {
        void* b = ::operator new(size);
        std::memset(b, 1, size);
        return b;
    }
    // The node's own block: the number of its other blocks, then their addresses. The blocks a
    // node frees again while built come and go among its own, as in the engine, and leave their
    // places to the next node's.
    static void** node(const NodeBlocks& sizes) {
        const Blocks& held = sizes.held;
        const std::size_t others = held.empty() ? 0 : held.size() - 1;
        const std::size_t own =
            std::max(held.empty() ? 0 : held.front(), (others + 1) * sizeof(void*));
        auto** n = static_cast<void**>(block(own));
        n[0] = reinterpret_cast<void*>(others);
        // Held here, not in an array of the heap, which would be one more block a node.
        std::array<void*, 64> passing{};
        const std::size_t passed = std::min(sizes.passing.size(), passing.size());
        for (std::size_t k = 1; k <= others; ++k) {
            if (k - 1 < passed) passing[k - 1] = block(sizes.passing[k - 1]);
            n[k] = block(held[k]);
        }
        for (std::size_t k = others; k < passed; ++k) passing[k] = block(sizes.passing[k]);
        for (std::size_t k = 0; k < passed; ++k) ::operator delete(passing[k]);
        return n;
    }
    void release(void** n) {
        if (!n) return;
        const auto others = reinterpret_cast<std::size_t>(n[0]);
        for (std::size_t k = 1; k <= others; ++k) {
            read_ += *static_cast<volatile char*>(n[k]);
            ::operator delete(n[k]);
        }
        ::operator delete(n);
    }
    std::vector<void**> nodes_;
    long read_ = 0;
};

constexpr float kSoon = 0.1f;

void removeSoon(engine::Node* node) {
    node->runAction(
        engine::Sequence::create(engine::DelayTime::create(kSoon), engine::RemoveSelf::create()));
}

// Times one stretch of a frame: from an action it runs, started just before the actions to time,
// to its own per-frame update in the same frame. It also counts the children of `watched` as the
// stretch begins.
class Stopwatch : public engine::Node {
public:
    static Stopwatch* create(const engine::Node* watched) {
        auto* w = new Stopwatch();
        w->watched_ = watched;
        w->autorelease();
        return w;
    }
    // Starts in the frame in which actions started next, as long as kSoon, end.
    void startSoon() {
        runAction(engine::Sequence::create(engine::DelayTime::create(kSoon),
                                           engine::CallFunc::create([this] {
                                               childrenAtStart_ = watched_->getChildrenCount();
                                               started_ = threadSeconds();
                                           })));
    }
    void update(float) override {
        if (started_ > 0 && stopped_ == 0) stopped_ = threadSeconds();
    }
    bool stopped() const { return stopped_ > 0; }
    double seconds() const { return stopped_ - started_; }
    std::size_t childrenAtStart() const { return childrenAtStart_; }

private:
    const engine::Node* watched_ = nullptr;
    double started_ = 0, stopped_ = 0;
    std::size_t childrenAtStart_ = 0;
};

// What one busy sprite allocates, counted over many. `removing`: the sprite also runs the action
// that removes it after a while.
NodeBlocks busyNodeBlocks(bool removing) {
    constexpr int kNodes = 1000;
    Stage stage;
    buildBusy(stage.scene, kNodes)->removeFromParent();
    engine::AutoreleasePool::drain();
    HeapCensus::open();
    engine::Node* layer = buildBusy(stage.scene, kNodes);
    if (removing)
        for (engine::Node* child : layer->getChildren()) removeSoon(child);
    engine::AutoreleasePool::drain();
    Stage::step();
    Stage::step();
    const Census census = HeapCensus::close();
    // Blocks every node has; a shared array grown for all of them rounds away.
    auto perNode = [](const std::vector<BlockCount>& counts) {
        std::map<std::size_t, long> bySize;
        for (const BlockCount& b : counts)
            bySize[b.size] = std::lround(static_cast<double>(b.count) / kNodes);
        return bySize;
    };
    std::map<std::size_t, long> held = perNode(census.held);
    NodeBlocks blocks;
    for (const auto& [size, count] : perNode(census.allocated)) {
        for (long i = 0; i < held[size]; ++i) blocks.held.push_back(size);
        for (long i = held[size]; i < count; ++i) blocks.passing.push_back(size);
    }
    std::sort(blocks.held.rbegin(), blocks.held.rend());
    return blocks;
}

std::string blockList(const std::vector<std::size_t>& sizes) {
    std::string text;
    for (std::size_t i = 0; i < sizes.size();) {
        std::size_t j = i;
        while (j < sizes.size() && sizes[j] == sizes[i]) ++j;
        text += (text.empty() ? "" : " ") +
                (j - i > 1 ? fmt("%.0fx", static_cast<double>(j - i)) : std::string()) +
                fmt("%.0f", static_cast<double>(sizes[i]));
        i = j;
    }
    return text + " B";
}

// Builds busy sprites with 1% of them listening for touches; answers their parent.
engine::Node* buildListening(Stage& stage, int n, int& hits) {
    engine::Node* layer = buildBusy(stage.scene, n);
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    const std::vector<engine::Node*> children = layer->getChildren();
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
    return layer;
}

void tap(int i) {
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    engine::Vec2 at(static_cast<float>(i * 37 % 1000), static_cast<float>(i * 53 % 700));
    dispatcher->dispatchTouches(engine::TouchPhase::Began, {engine::TouchPoint{0, at}});
    dispatcher->dispatchTouches(engine::TouchPhase::Ended, {engine::TouchPoint{0, at}});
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

    const NodeBlocks busy = busyNodeBlocks(false);
    const std::string blocksNote =
        fmt("%.0f blocks a node held: ", static_cast<double>(busy.held.size())) +
        blockList(busy.held) +
        fmt(" (and %.0f freed in building)", static_cast<double>(busy.passing.size()));
    const Scaled plainTeardown = scaling(
        o, "tear them down: plain program, same heap blocks",
        [&busy](int n) {
            PlainNodes plain;
            plain.build(n, busy);
            plain.freeAll();
            plain.build(n, busy);
            double t0 = threadSeconds();
            plain.freeAll();
            return (threadSeconds() - t0);
        },
        nullptr, blocksNote);
    scaling(
        o, "tear them down (second time)",
        [&warmUp](int n) {
            Stage stage;
            warmUp(stage, n);
            engine::Node* layer = buildBusy(stage.scene, n);
            Stage::step();
            double t0 = threadSeconds();
            layer->removeFromParent();
            engine::AutoreleasePool::drain();
            return (threadSeconds() - t0);
        },
        &plainTeardown);

    constexpr std::size_t kRemovedEvery = 100;
    // Both sides of the ratio are medians: a run of either may come out faster or slower.
    constexpr int kRemovalRuns = 9;
    const NodeBlocks removing = busyNodeBlocks(true);
    const Scaled plainRemoval = scaling(
        o, "1% remove themselves: plain program, same heap blocks",
        [&busy, &removing](int n) {
            PlainNodes plain;
            plain.build(n, busy, kRemovedEvery, &removing);
            double t0 = threadSeconds();
            plain.freeEvery(kRemovedEvery);
            return (threadSeconds() - t0);
        },
        nullptr,
        fmt("%.0f blocks each freed node held, ", static_cast<double>(removing.held.size())) +
            "the array closed up once",
        kRemovalRuns);
    // What the removals cost in the frame they go in, timed inside it: from the first removal
    // (actions step in the order started, and theirs were started last) to the first per-frame
    // update after the action pass, so the actions they leave, let go at the pass's end, count too.
    // Taken as the difference of a busy frame and a plain one, it drowned in how much frames of
    // 100 000 busy sprites wander.
    scaling(
        o, "1% remove themselves in one frame (timed inside it)",
        [](int n) {
            Stage stage;
            auto* layer = engine::Node::create();
            auto* watch = Stopwatch::create(layer);
            stage.scene->addChild(watch);
            watch->scheduleUpdate();  // before any busy sprite's: the first of the updates
            stage.scene->addChild(layer);
            for (int i = 0; i < n; ++i) layer->addChild(busySprite(i), i % (kBusyTopZ + 1));
            Stage::step();
            std::vector<engine::Node*> children = layer->getChildren();
            watch->startSoon();
            for (std::size_t i = 0; i < children.size(); i += kRemovedEvery)
                removeSoon(children[i]);
            const std::size_t removed = (children.size() + kRemovedEvery - 1) / kRemovedEvery;
            for (int f = 0; f < 12 && !watch->stopped(); ++f) Stage::step();
            if (!watch->stopped() || watch->childrenAtStart() != children.size() ||
                layer->getChildrenCount() != children.size() - removed) {
                failed("the busy sprites did not remove themselves in the frame timed");
                return 0.0;
            }
            return watch->seconds();
        },
        &plainRemoval, "", kRemovalRuns);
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
        int hits = 0;
        buildListening(stage, n, hits);
        Stage::step();
        // The first tap orders the listeners; the tree stands still after it, so the order holds.
        tap(0);
        constexpr int kTaps = 20;
        double t0 = threadSeconds();
        for (int i = 0; i < kTaps; ++i) tap(i);
        return (threadSeconds() - t0) / kTaps;
    });
    // A node added changes the tree, and the next tap orders the listeners again. It goes on top
    // of the sprites, so the children stay in order and the tap pays for the listeners alone;
    // a frame runs in between, as in the game, where taps come before the frame's updates.
    scaling(o, "first tap after a tree change (1% of nodes listen)", [](int n) {
        Stage stage;
        int hits = 0;
        engine::Node* layer = buildListening(stage, n, hits);
        Stage::step();
        tap(0);
        constexpr int kChanges = 5;
        double total = 0;
        for (int i = 0; i < kChanges; ++i) {
            layer->addChild(engine::Node::create(), kBusyTopZ);
            Stage::step();
            double t0 = threadSeconds();
            tap(i);
            total += threadSeconds() - t0;
        }
        return total / kChanges;
    });
}

// ---- The Christmas map with many ornaments

// The map with `ornaments` stored: each has a place on the tree, a size and a tilt.
void storeOrnaments(int ornaments) {
    auto& list = Management::sharedManagement()->objDataList;
    list.clear();
    std::mt19937 random(3);
    for (int i = 0; i < ornaments; ++i)
        list.push_back({static_cast<int>(random() % 220 + 20),
                        static_cast<int>(random() % 320 + 60), static_cast<int>(random() % 40) - 20,
                        0.4f, static_cast<int>(i % 3 + 1)});
}

// A point of the tree that no button of the map covers: the map's game buttons stand on the tree,
// and a tap under one would leave the map. Searched from the tree's top down, centre outwards.
bool treeTapPoint(engine::Vec2& at) {
    engine::Node* scene = engine::Director::getInstance()->getRunningScene();
    std::vector<xmas_tree*> trees = nodesOf<xmas_tree>(scene);
    if (trees.empty()) return false;
    std::vector<engine::Rect> covered;
    for (engine::MenuItem* item : nodesOf<engine::MenuItem>(scene))
        if (item->isVisible()) covered.push_back(worldBox(item));
    for (xmas_obj* waiting : nodesOf<xmas_obj>(scene)) covered.push_back(worldBox(waiting));
    const engine::Size& size = trees.front()->getContentSize();
    for (int down = 1; down < 20; ++down) {
        for (int out = 0; out < 9; ++out) {
            float fx = 0.5f + static_cast<float>((out + 1) / 2) * (out % 2 ? 0.05f : -0.05f);
            engine::Vec2 p = trees.front()->convertToWorldSpace(
                {size.width * fx, size.height * (1 - static_cast<float>(down) * 0.05f)});
            if (std::none_of(covered.begin(), covered.end(),
                             [&p](const engine::Rect& r) { return r.containsPoint(p); })) {
                at = p;
                return true;
            }
        }
    }
    return false;
}

void benchXmasMap(const Options& o, int ornaments) {
    Game game(o.data, date(12, 10));
    game.reach("index_page", 20);
    storeOrnaments(ornaments);
    goToXmasMap();
    double worst = 0, total = 0;
    for (int i = 0; i < 600 && !Game::settled("map_xmas"); ++i) {
        double s = game.frame();
        worst = std::max(worst, s), total += s;
    }
    engine::Vec2 at;
    if (!treeTapPoint(at)) failed("the Christmas map shows no tree free of buttons");
    engine::Scene* map = engine::Director::getInstance()->getRunningScene();
    std::vector<xmas_tree*> trees = nodesOf<xmas_tree>(map);
    // Counts the touches the tree itself claims: a tap that reached a button, or that something
    // above swallowed, would not count.
    int claimed = 0;
    for (engine::EventListener* l :
         engine::Director::getInstance()->getEventDispatcher()->orderedListeners(
             engine::EventListener::Kind::TouchOneByOne)) {
        if (trees.empty() || l->getNode() != trees.front()) continue;
        auto* touch = static_cast<engine::EventListenerTouchOneByOne*>(l);
        touch->onTouchBegan = [began = touch->onTouchBegan, &claimed](engine::Touch* t,
                                                                      engine::Event* e) {
            bool mine = began(t, e);
            claimed += mine;
            return mine;
        };
    }
    // A child's pace: a tap each second, a finger down for a tenth of one. By then the snow falls
    // as it goes on falling, a flake coming and one going each second, so every tap meets a tree
    // that changed since the last and orders the listeners anew.
    for (int i = 0; i < 600; ++i) game.frame();
    const int kTaps = o.quick ? 5 : 60;
    std::vector<double> taps;
    int afterChange = 0;
    std::vector<engine::Node*> lastChildren;
    for (int i = 0; i < kTaps && !trees.empty(); ++i) {
        const std::vector<engine::Node*> children = trees.front()->getParent()->getChildren();
        afterChange += i > 0 && children != lastChildren;
        lastChildren = children;
        auto t0 = Clock::now();
        Game::touch(engine::TouchPhase::Began, at.x, at.y);
        double s = since(t0);
        for (int f = 0; f < 6; ++f) game.frame();
        t0 = Clock::now();
        Game::touch(engine::TouchPhase::Ended, at.x, at.y);
        taps.push_back(s + since(t0));
        for (int f = 6; f < 60; ++f) game.frame();
    }
    const bool stayed =
        Game::settled("map_xmas") && engine::Director::getInstance()->getRunningScene() == map;
    if (!stayed) failed("the taps on the Christmas tree left the map for " + Game::sceneName());
    if (claimed != kTaps) failed(fmt("the tree claimed %.0f of %.0f taps", claimed, kTaps));
    if (afterChange != kTaps - 1)
        failed(
            fmt("%.0f of %.0f taps came after the snow changed the map", afterChange, kTaps - 1));
    row(fmt("Christmas map, %.0f ornaments: enter", ornaments),
        fmt("%.2f ms (worst frame %.2f ms)", total * 1e3, worst * 1e3),
        "wall, its frames until the fade is over; goal < 50 ms");
    double tapTotal = 0, tapWorst = 0;
    for (double s : taps) tapTotal += s, tapWorst = std::max(tapWorst, s);
    row(fmt("Christmas map, %.0f ornaments: a tap on the tree each second, snow falling",
            ornaments),
        fmt("mean %.3f ms, worst %.3f ms of %.0f taps",
            taps.empty() ? 0 : tapTotal / static_cast<double>(taps.size()) * 1e3, tapWorst * 1e3,
            static_cast<double>(taps.size())),
        fmt("wall, down and up; at (%.0f, %.0f), ", at.x, at.y) +
            fmt("the tree claimed %.0f, ", claimed) +
            fmt("%.0f after a flake came or went, ", afterChange) +
            (stayed ? "the map stays" : "LEFT THE MAP") + "; goal < 0.2 ms");
}

// ---- Launching with many ornaments stored

// An ornament file of `ornaments` entries, in the layout the game writes it, and the list it holds.
std::vector<_getObjData> writeOrnamentFile(const std::string& dir, int ornaments) {
    std::vector<_getObjData> list;
    std::mt19937 random(5);
    Json::Value root;
    for (int i = 0; i < ornaments; ++i) {
        const _getObjData o{static_cast<int>(random() % 220 + 20),
                            static_cast<int>(random() % 320 + 60),
                            static_cast<int>(random() % 41) - 20,
                            static_cast<float>(random() % 3 + 3) * 0.1f, i % 3 + 1};
        const auto at = static_cast<Json::ArrayIndex>(i);
        root["_idx"][at] = o.idx;
        root["_rotate"][at] = o.rotate;
        root["_scale"][at] = static_cast<double>(o.scale);
        root["_ptx"][at] = o.ptx;
        root["_pty"][at] = o.pty;
        list.push_back(o);
    }
    std::ofstream(dir + "/obj_json", std::ios::binary) << Json::StyledWriter().write(root);
    return list;
}

bool sameOrnaments(const std::vector<_getObjData>& a, const std::vector<_getObjData>& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](const _getObjData& x, const _getObjData& y) {
                                                  return x.ptx == y.ptx && x.pty == y.pty &&
                                                         x.rotate == y.rotate &&
                                                         x.scale == y.scale && x.idx == y.idx;
                                              });
}

// The launch (the application's launching call: settings, season, timers, the ornament file,
// the first scene) with `ornaments` stored by an earlier session, beside a first launch.
void benchLaunch(const Options& o, int ornaments) {
    const int runs = o.quick ? 1 : 3;
    double cpu = 1e9, wall = 1e9, firstCpu = 1e9;
    bool loaded = true;
    for (int i = 0; i < runs; ++i) {
        {
            Game first(o.data, date(12, 10));
            firstCpu = std::min(firstCpu, first.launchCpu());
        }
        std::vector<_getObjData> written;
        Game game(o.data, date(12, 10), [&written, ornaments](const std::string& dir) {
            written = writeOrnamentFile(dir, ornaments);
        });
        cpu = std::min(cpu, game.launchCpu());
        wall = std::min(wall, game.launchWall());
        loaded = loaded && sameOrnaments(Management::sharedManagement()->objDataList, written);
    }
    if (!loaded) failed(fmt("the launch did not load the %.0f stored ornaments", ornaments));
    row(fmt("launch with %.0f stored ornaments", ornaments),
        fmt("%.2f ms CPU (wall %.2f ms)", cpu * 1e3, wall * 1e3),
        fmt("best of %.0f; ", runs) + (loaded ? "all loaded as stored" : "NOT ALL LOADED") +
            fmt("; a first launch %.2f ms CPU", firstCpu * 1e3));
}

// ---- Hanging one ornament

// The tap on the waiting ornament hangs it on the tree and rewrites the whole ornament file,
// synced to disk, on the main thread. Each hang comes from the title, as after a won game.
void benchHang(const Options& o, int stored) {
    Game game(o.data, date(12, 10));
    game.reach("index_page", 20);
    auto* management = Management::sharedManagement();
    storeOrnaments(stored);
    const int hangs = o.quick ? 3 : 10;
    double total = 0, worst = 0;
    int hung = 0;
    for (int i = 0; i < hangs; ++i) {
        management->objDataList.resize(static_cast<std::size_t>(stored));
        management->pendingOrnament = i % 3 + 1;
        goToXmasMap();
        if (!game.reach("map_xmas")) break;
        std::vector<xmas_obj*> waiting =
            nodesOf<xmas_obj>(engine::Director::getInstance()->getRunningScene());
        if (waiting.empty()) break;
        const engine::Rect box = worldBox(waiting.front());
        const float x = box.getMidX(), y = box.getMidY();
        auto t0 = Clock::now();
        Game::touch(engine::TouchPhase::Began, x, y);
        Game::touch(engine::TouchPhase::Ended, x, y);
        double s = since(t0);
        if (management->objDataList.size() != static_cast<std::size_t>(stored) + 1) break;
        ++hung, total += s, worst = std::max(worst, s);
        game.frame();
        goToTitle();
        if (!game.reach("index_page")) break;
    }
    row(fmt("Christmas map, %.0f stored ornaments: hang one more (the tap)", stored),
        fmt("mean %.2f ms, worst %.2f ms of %.0f", hung ? total / hung * 1e3 : 0, worst * 1e3,
            hung),
        "wall; the whole obj_json rewritten and synced on the main thread");
    if (hung != hangs)
        failed(fmt("%.0f of %.0f taps on the waiting ornament hung it", hung, hangs));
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
    if (wanted("change")) benchSceneChanges(o);
    if (wanted("scaling")) benchScaling(o);
    if (wanted("xmas")) benchXmasMap(o, o.quick ? 1000 : 10000);
    if (wanted("launch")) benchLaunch(o, o.quick ? 1000 : 10000);
    if (wanted("hang"))
        for (int stored : {100, o.quick ? 1000 : 10000}) benchHang(o, stored);
    if (wanted("flush")) benchFlush(o);
    if (wanted("headless")) benchHeadless(o);
    std::filesystem::remove_all(o.data);
    return failures ? 1 : 0;
}
