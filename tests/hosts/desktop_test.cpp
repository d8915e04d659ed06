// The desktop host as a person or CI starts it: a separate process that opens a window (under a
// virtual X server here), or says plainly that it cannot.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if TUPPEL_DESKTOP_RENDERER
#include <SDL.h>
#include <SDL_image.h>
#endif

namespace {

const std::string kDesktop = TUPPEL_DESKTOP_BIN;
const std::string kHeadless = TUPPEL_HEADLESS_BIN;
// Runs a command under an X server of its own, so desktop tests side by side never share one.
const std::string kWithXvfb = TUPPEL_WITH_XVFB;
const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

struct HostRun {
    int code = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

bool haveXvfb() {
    return onPath("Xvfb") && onPath("xauth");
}

// Width and height from a PNG's header (0, 0 when the file is not a PNG).
std::pair<unsigned, unsigned> pngSize(const std::string& file) {
    std::string data = slurp(file);
    if (data.size() < 24 || data.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto be32 = [&](std::size_t at) {
        unsigned v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(data[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

class DesktopHost : public ::testing::Test {
protected:
    void SetUp() override {
        if (kDesktop.empty())
            GTEST_SKIP() << "tuppel-desktop is not built (SDL2 development packages missing)";
        char pattern[] = "/tmp/tuppel-desktop-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs argv with the environment minus `unset`; killed after `limit`.
    HostRun run(const std::vector<std::string>& argv, const std::vector<std::string>& unset = {},
                std::chrono::seconds limit = std::chrono::seconds(40)) const {
        const std::string out = path("stdout.txt"), err = path("stderr.txt");
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            int fdIn = ::open("/dev/null", O_RDONLY);
            int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fdIn < 0 || fdOut < 0 || fdErr < 0) ::_exit(127);
            ::dup2(fdIn, 0), ::dup2(fdOut, 1), ::dup2(fdErr, 2);
            for (const auto& name : unset) ::unsetenv(name.c_str());
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        HostRun r;
        int status = 0;
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(-pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                ADD_FAILURE() << "the desktop host did not finish in time";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }

    std::string dir_;
};

struct Point {
    double x = 0, y = 0;
};

std::ostream& operator<<(std::ostream& os, const Point& p) {
    return os << p.x << " " << p.y;
}

// The first node, in drawing order, of this class (any when empty) and picture (any when empty),
// after skipping `skip` such nodes.
const Json::Value* findNode(const Json::Value& node, const std::string& cls,
                            const std::string& picture, int& skip) {
    if ((cls.empty() || node["class"] == cls) && (picture.empty() || node["picture"] == picture) &&
        skip-- == 0)
        return &node;
    for (const Json::Value& child : node["children"])
        if (const Json::Value* found = findNode(child, cls, picture, skip)) return found;
    return nullptr;
}

// Walks the game in the window. The places to tap come from the headless host's dumps (the
// centre of a node's box), made on the way with the script so far, so the walk follows the layout
// wherever it moves. Every run, headless or in the window, starts from a copy of the same data
// folder.
class DesktopWalk : public DesktopHost {
protected:
    void SetUp() override {
        DesktopHost::SetUp();
        if (IsSkipped()) return;
        if (kHeadless.empty()) GTEST_SKIP() << "tuppel-headless is not built";
        if (!haveXvfb())
            GTEST_SKIP() << "Xvfb or xauth is not installed (Debian packages xvfb, xauth)";
    }

    // The game's first launch in the seed folder, with these keys stored.
    void seed(const std::string& now, const std::vector<std::string>& store = {}) {
        now_ = now;
        std::vector<std::string> argv = {kHeadless, "--data",    path("seed"), "--now",
                                         now,       "--seconds", "0"};
        for (const std::string& kv : store) argv.insert(argv.end(), {"--store", kv});
        HostRun r = run(argv);
        ASSERT_EQ(r.code, 0) << r.err;
    }

    std::string freshData() {
        std::string data = path("data" + std::to_string(++runs_));
        std::filesystem::copy(path("seed"), data, std::filesystem::copy_options::recursive);
        return data;
    }

    void line(const std::string& text) { script_ += text + "\n"; }

    // The centre of a node in the tree the headless host dumps `at` seconds into the script so far.
    Point centre(double at, const std::string& cls, const std::string& picture, int skip = 0) {
        write("lookup.txt", script_ + "at " + std::to_string(at) + " dump\n+0 quit\n");
        HostRun r =
            run({kHeadless, "--data", freshData(), "--now", now_, "--script", path("lookup.txt")});
        EXPECT_EQ(r.code, 0) << r.err;
        Json::Value tree;
        std::istringstream lines(r.out);
        for (std::string text; std::getline(lines, text);) {
            Json::Value record;
            if (std::istringstream(text) >> record && record["type"] == "dump")
                tree = record["tree"];
        }
        const Json::Value* node = findNode(tree, cls, picture, skip);
        if (!node) {
            ADD_FAILURE() << "no " << cls << " " << picture << " at " << at << " s";
            return {};
        }
        const Json::Value& box = (*node)["box"];
        return {box[0].asDouble() + box[2].asDouble() / 2,
                box[1].asDouble() + box[3].asDouble() / 2};
    }

    // From the launch to the title page's start button (its picture changes with the season),
    // tapped once the title has faded in.
    void startFromTheTitle(const std::string& button = "img/index_page/barn_index_button_mac.png") {
        line("at 8.1 tap " + text(centre(8.1, "MenuItemImage", button)));
    }

    static std::string text(const Point& p) {
        std::ostringstream out;
        out << p;
        return out.str();
    }

    // Runs the script so far in the window, ending with a screenshot at `at` seconds, and checks
    // the picture: the window's size, more than one colour, and the scene it shows.
    void expectScreenshot(double at, const std::string& scene) {
        const std::string shot = path("shot.png");
        write("walk.txt",
              script_ + "at " + std::to_string(at) + " screenshot " + shot + "\n+0 quit\n");
        HostRun r = run({"sh", kWithXvfb, "1280x1024x24", kDesktop, "--data", freshData(), "--now",
                         now_, "--script", path("walk.txt"), "--fast"});
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("scene enter " + scene + "\n"), std::string::npos) << r.out;
        ASSERT_TRUE(std::filesystem::exists(shot)) << r.out << r.err;
        EXPECT_EQ(pngSize(shot), std::make_pair(1024u, 768u));
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            r.out, m, std::regex(R"(screenshot \S+ 1024x768 colours (\d+) scene (\S+))")))
            << r.out;
        EXPECT_GT(std::stoul(m[1]), 1u) << "the window shows a single colour";
        EXPECT_EQ(m[2], scene);
    }

    std::string now_, script_;
    int runs_ = 0;
};

TEST_F(DesktopWalk, IntoTheBarn) {
    seed("2026-06-01T10:00:00");
    startFromTheTitle();
    // The map's first game button is the barn's.
    line("at 9.5 tap " + text(centre(9.5, "MenuItemImage", "img/btn/touch.png")));
    expectScreenshot(11.5, "barn_main");
}

TEST_F(DesktopWalk, WashingASheepWithAFingerMovingOverIt) {
    seed("2026-06-01T10:00:00", {"sheep_1_status=4"});  // a dirty sheep
    startFromTheTitle();
    // The third game button is the sheep yard's.
    line("at 9.5 tap " + text(centre(9.5, "MenuItemImage", "img/btn/touch.png", 2)));
    line("at 11.5 tap " + text(centre(11.5, "sheeps", "")));
    line("at 12 tap " + text(centre(12, "MenuItemImage", "img/sheep_new/barn_sheep_bt_04.png")));
    // The sponge follows a finger that stays on it: small steps, one a frame, onto the sheep.
    Point from = centre(13.5, "sponge", ""), to = centre(13.5, "sheep_normal", "");
    line("at 13.5 down 0 " + text(from));
    const int steps = 40;
    for (int i = 1; i <= steps; ++i) {
        double f = static_cast<double>(i) / steps;
        line("+0.0167 move 0 " +
             text({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}));
    }
    // Still held, still moving over the sheep.
    line("+0.0167 move 0 " + text({to.x + 20, to.y}));
    line("+0.0167 move 0 " + text(to));
    expectScreenshot(14.5, "sheep_new_main");
}

TEST_F(DesktopWalk, ToTheChristmasMapInDecember) {
    seed("2026-12-01T10:00:00");
    startFromTheTitle("img/xmas/barn_index_bt_start.png");
    expectScreenshot(10.5, "map_xmas");
}

#if TUPPEL_DESKTOP_RENDERER

// A screenshot's pixels, as red, green and blue bytes.
struct Picture {
    int width = 0, height = 0;
    std::vector<Uint8> rgb;
    const Uint8* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)) *
                    3];
    }
    // The mean of one channel over a box.
    double mean(int x0, int y0, int w, int h, int channel) const {
        double sum = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) sum += at(x, y)[channel];
        return sum / (w * h);
    }
};

Picture load(const std::string& file) {
    Picture p;
    SDL_Surface* read = IMG_Load(file.c_str());
    if (!read) return p;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(read, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(read);
    if (!rgb) return p;
    p.width = rgb->w;
    p.height = rgb->h;
    for (int y = 0; y < rgb->h; ++y) {
        const auto* row = static_cast<const Uint8*>(rgb->pixels) + y * rgb->pitch;
        p.rgb.insert(p.rgb.end(), row, row + 3 * rgb->w);
    }
    SDL_FreeSurface(rgb);
    return p;
}

// Resized from 1024x768 to 1280x720, the window shows the launch picture at 960x720 between two
// bars of 160 pixels.
constexpr int kBar = 160;
constexpr double kScaled = 720.0 / 768.0;

TEST_F(DesktopWalk, AResizedWindowShowsTheLaunchPictureWholeBetweenEvenBars) {
    seed("2026-06-01T10:00:00");
    // The title page, then the quit question opened over it after the window took its new size;
    // and the same question in a window left at its launch size.
    const std::string title = path("title.png"), question = path("question.png"),
                      launch = path("launch.png");
    write("resized.txt", "at 8 window 1280 720\n+0.05 screenshot " + title +
                             "\nat 8.5 key back\nat 9.5 screenshot " + question + "\n+0 quit\n");
    write("launch.txt", "at 8.5 key back\nat 9.5 screenshot " + launch + "\n+0 quit\n");
    for (const char* script : {"resized.txt", "launch.txt"}) {
        HostRun r = run({"sh", kWithXvfb, "1280x1024x24", kDesktop, "--data", freshData(), "--now",
                         now_, "--script", path(script), "--fast"});
        ASSERT_EQ(r.code, 0) << script << ": " << r.out << r.err;
        EXPECT_EQ(r.err.find("the window took"), std::string::npos) << r.err;
    }
    Picture shown = load(title), asked = load(question), atLaunch = load(launch);
    ASSERT_EQ(shown.width, 1280);
    ASSERT_EQ(shown.height, 720);
    ASSERT_EQ(asked.width, 1280);
    ASSERT_EQ(asked.height, 720);
    ASSERT_EQ(atLaunch.width, 1024);
    ASSERT_EQ(atLaunch.height, 768);

    for (const Picture* p : {&shown, &asked}) {
        // Both bars are one colour, to the pixel, dimmed or not.
        int off = 0;
        for (int y = 0; y < 720; ++y)
            for (int x : {0, kBar / 2, kBar - 1, 1280 - kBar, 1280 - kBar / 2, 1279}) {
                const Uint8* px = p->at(x, y);
                off += px[0] != 0 || px[1] != 0 || px[2] != 0;
            }
        EXPECT_EQ(off, 0) << "pixels of the bars that are not black";
        // The picture reaches them on both sides.
        for (int x : {kBar, 1280 - kBar - 1})
            EXPECT_GT(p->mean(x, 0, 1, 720, 0) + p->mean(x, 0, 1, 720, 1), 100) << x;
    }

    // The question stands where it stands at the launch size: the two pictures agree block by
    // block (a question centred on the wider window would stand 170 points off its scene).
    constexpr int kBlock = 32;
    const int side = static_cast<int>(kBlock * kScaled);
    double worst = 0;
    for (int by = 0; by < 768 / kBlock; ++by)
        for (int bx = 0; bx < 1024 / kBlock; ++bx) {
            const int sx = kBar + static_cast<int>(bx * kBlock * kScaled);
            const int sy = static_cast<int>(by * kBlock * kScaled);
            for (int c = 0; c < 3; ++c)
                worst = std::max(
                    worst, std::fabs(atLaunch.mean(bx * kBlock, by * kBlock, kBlock, kBlock, c) -
                                     asked.mean(sx, sy, side, side, c)));
        }
    EXPECT_LT(worst, 12) << "the largest difference of a block's mean colour";
}

// Clicks as a mouse makes them, through the X server (xdotool), on a window resized while the
// title page is up: one on each bar beside the start button touches nothing; one on the start
// button where the scaled picture shows it reaches the map.
TEST_F(DesktopWalk, ClicksOnAResizedWindowLandWhereThePictureShowsThem) {
    if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    seed("2026-06-01T10:00:00");
    const Point button = centre(8.1, "MenuItemImage", "img/index_page/barn_index_button_mac.png");
    const std::string x = std::to_string(kBar + static_cast<int>(button.x * kScaled));
    const std::string y = std::to_string(static_cast<int>((768 - button.y) * kScaled));
    const std::string out = path("clicks.txt");
    // Each click waits for what came before it; a marker line goes between the bars' clicks and
    // the button's.
    write("clicks.sh", R"(out=$1; shift
"$@" >>"$out" 2>/dev/null &
pid=$!
waitFor() { i=0; while ! grep -q "$1" "$out"; do
  i=$((i+1)); [ $i -gt 450 ] && return 1; sleep 0.1; done; }
waitFor '^screenshot ' || { kill $pid; exit 3; }
win=$(xdotool search --sync --name 'Tuppel' | head -n 1)
xdotool mousemove --window "$win" 80 )" +
                           y + R"( click 1
xdotool mousemove --window "$win" 1200 )" +
                           y + R"( click 1
sleep 1
echo 'the bars were clicked' >>"$out"
xdotool mousemove --window "$win" )" +
                           x + " " + y + R"( click 1
waitFor 'scene enter map_page'; code=$?
kill $pid; wait $pid
exit $code
)");
    write("title.txt",
          "at 8.1 window 1280 720\n+0.1 screenshot " + path("ready.png") + "\nat 200 quit\n");
    HostRun r = run({"sh", kWithXvfb, "1280x1024x24", "sh", path("clicks.sh"), out, kDesktop,
                     "--data", freshData(), "--now", now_, "--script", path("title.txt")},
                    {}, std::chrono::seconds(100));
    const std::string seen = slurp(out);
    EXPECT_EQ(r.code, 0) << seen << r.err;
    const auto ready = seen.find("screenshot "), marker = seen.find("the bars were clicked");
    ASSERT_NE(ready, std::string::npos) << seen;
    ASSERT_NE(marker, std::string::npos) << seen;
    const auto afterReady = seen.find('\n', ready);
    ASSERT_LT(afterReady, marker) << seen;
    EXPECT_EQ(seen.substr(afterReady, marker - afterReady).find("\nscene "), std::string::npos)
        << "a click on a bar changed the scene: " << seen;
    EXPECT_NE(seen.find("scene enter map_page", marker), std::string::npos) << seen;
}

#endif

// F11 there and back, pressed through the X server (xdotool), three times over: full screen
// covers the whole screen, and each return puts the window back where it stood at its own size,
// with a window manager putting its frame around it (which moves the window by the frame's
// borders unless they are allowed for) and with none.
class FullScreenRoundTrip : public DesktopHost,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(FullScreenRoundTrip, LeavesTheWindowWhereItWas) {
    if (!haveXvfb()) GTEST_SKIP() << "Xvfb or xauth is not installed (Debian packages xvfb, xauth)";
    if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    const std::string manager = GetParam();
    if (!manager.empty() && !onPath(manager))
        GTEST_SKIP() << manager << " is not installed (Debian package " << manager << ")";
    const std::string out = path("f11.txt");
    // Each place is taken once the window has moved from the one before and then kept still for
    // a moment (a window manager answers in its own time).
    write("f11.sh", R"(out=$1; manager=$2; shift 2
if [ -n "$manager" ]; then
  "$manager" >/dev/null 2>&1 &
  wm=$!
  i=0; until xdotool get_desktop >/dev/null 2>&1; do
    i=$((i+1)); [ $i -gt 100 ] && exit 4; sleep 0.1; done
fi
"$@" >>"$out" 2>/dev/null &
pid=$!
i=0; while ! grep -q '^screenshot ' "$out"; do
  i=$((i+1)); [ $i -gt 450 ] && { kill $pid; exit 3; }; sleep 0.1; done
win=$(xdotool search --sync --name 'Tuppel' | head -n 1)
place() { xdotool getwindowgeometry --shell "$win" |
  sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=//p' | tr '\n' ' '; }
last=
settle() { i=0; same=0; now=$(place)
  while [ $i -lt 50 ] && { [ "$now" = "$last" ] || [ $same -lt 3 ]; }; do
    sleep 0.1; i=$((i+1)); next=$(place)
    if [ "$next" = "$now" ]; then same=$((same+1)); else same=0; now=$next; fi
  done
  last=$now; echo "place $now" >>"$out"; }
settle
for trip in 1 2 3; do
  xdotool key --window "$win" F11; settle
  xdotool key --window "$win" F11; settle
done
kill $pid; wait $pid
[ -n "$manager" ] && kill $wm
exit 0
)");
    write("wait.txt", "at 8 screenshot " + path("ready.png") + "\nat 300 quit\n");
    HostRun r = run({"sh", kWithXvfb, "1280x1024x24", "sh", path("f11.sh"), out, manager, kDesktop,
                     "--data", path("data"), "--script", path("wait.txt")},
                    {}, std::chrono::seconds(100));
    const std::string seen = slurp(out);
    ASSERT_EQ(r.code, 0) << seen << r.err;
    std::vector<std::string> places;
    std::istringstream lines(seen);
    for (std::string text; std::getline(lines, text);)
        if (text.rfind("place ", 0) == 0) places.push_back(text.substr(6));
    ASSERT_EQ(places.size(), 7u) << seen;
    const std::string windowed = places[0];
    EXPECT_NE(windowed.find(" 1024 768 "), std::string::npos) << windowed;
    for (std::size_t i = 1; i < places.size(); i += 2) {
        EXPECT_EQ(places[i], "0 0 1280 1024 ") << "full screen, round trip " << (i + 1) / 2;
        EXPECT_EQ(places[i + 1], windowed) << "back, round trip " << (i + 1) / 2;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, FullScreenRoundTrip, ::testing::Values("", "openbox"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(*p.param ? p.param : "NoWindowManager");
                         });

TEST_F(DesktopHost, ScreenshotPastTheLogoHasTheWindowSizeAndIsNotBlank) {
    if (!haveXvfb()) GTEST_SKIP() << "Xvfb or xauth is not installed (Debian packages xvfb, xauth)";
    const std::string shot = path("shot.png");
    // Six seconds is past the logo (3.5 s) and the fade after it: the intro is on screen.
    HostRun r = run({"sh", kWithXvfb, "1280x1024x24", kDesktop, "--data", path("data"),
                     "--screenshot-after", "6", shot});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_TRUE(std::filesystem::exists(shot)) << r.out << r.err;
    EXPECT_EQ(pngSize(shot), std::make_pair(1024u, 768u));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.out, m, std::regex(R"(screenshot \S+ 1024x768 colours (\d+) scene (\S+))")))
        << r.out;
    EXPECT_GT(std::stoul(m[1]), 1u) << "the window shows a single colour";
    EXPECT_NE(m[2], "logo");
    // The game ran for real: it created its store in the folder given.
    EXPECT_FALSE(std::filesystem::is_empty(path("data")));
}

TEST_F(DesktopHost, WithoutADisplaySaysSoAndExitsWith3) {
    HostRun r = run({kDesktop, "--data", path("data")}, kNoDisplay);
    EXPECT_EQ(r.code, 3) << r.out << r.err;
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
}

TEST_F(DesktopHost, RejectsMalformedOptionsBeforeOpeningAWindow) {
    const std::vector<std::vector<std::string>> cases = {
        {"--now", "2020-02-31T10:00:00"},  // no such day
        {"--now", "2020-06-01 10:00:00"},
        {"--lang", "de"},
        {"--frame", "1024"},
        {"--screenshot-after", "soon", "shot.png"},
        {"--screenshot-after", "3"},
        {"--bench-frames", "0"},
        {"--fullscreen"},
        // Finite plain decimals only, as the headless host takes them.
        {"--screenshot-after", "nan", "shot.png"},
        {"--screenshot-after", "inf", "shot.png"},
        {"--screenshot-after", "0x10", "shot.png"},
        {"--screenshot-after", " 1", "shot.png"},
        {"--bench-frames", "0x10"},
        {"--bench-frames", " 5"},
        {"--frame", "1024x 768"},
        {"--frame", "+1024x768"},
        {"--assets", ""},
        {"--fast"},
        {"--script"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv = {kDesktop};
        argv.insert(argv.end(), args.begin(), args.end());
        HostRun r = run(argv, kNoDisplay);
        EXPECT_EQ(r.code, 2) << args[0] << ": " << r.err;
        // The message names the option.
        EXPECT_NE(r.err.find(args[0]), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << args[0];
    }
}

// Folders and scripts are checked before a window opens, in the headless host's words.
TEST_F(DesktopHost, BadFoldersAndScriptsStopBeforeAWindowOpens) {
    if (kHeadless.empty()) GTEST_SKIP() << "tuppel-headless is not built";
    write("file", "not a folder");
    write("not-down.txt", "at 0.5 tap 1 1\nat 1 move 0 5 5\n");
    write("dump.txt", "at 1 dump\n");
    const std::vector<std::vector<std::string>> cases = {
        {"--assets", path("none")},         {"--data", path("file")},
        {"--data", path("file") + "/data"}, {"--script", path("not-down.txt")},
        {"--script", path("dump.txt")},
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv = {kDesktop};
        argv.insert(argv.end(), args.begin(), args.end());
        HostRun r = run(argv, kNoDisplay);
        EXPECT_EQ(r.code, 2) << args[1] << ": " << r.err;
        std::string message = r.err.substr(0, r.err.find('\n'));
        EXPECT_EQ(message.rfind("tuppel-desktop: ", 0), 0u) << r.err;
        if (args[1] != path("dump.txt")) {
            // The same words as the headless host's.
            argv[0] = kHeadless;
            HostRun h = run(argv);
            EXPECT_EQ(h.code, 2) << args[1];
            EXPECT_EQ(h.err.substr(0, h.err.find('\n')),
                      "tuppel-headless: " + message.substr(std::string("tuppel-desktop: ").size()));
        }
    }
}

// A picture larger than the renderer's largest texture is refused from its header, before it is
// decoded, and drawn as a placeholder.
TEST_F(DesktopHost, APictureTooLargeForTheRendererIsRefusedWithALogLine) {
    if (!haveXvfb()) GTEST_SKIP() << "Xvfb or xauth is not installed (Debian packages xvfb, xauth)";
    std::filesystem::create_directories(path("assets/img/index_page"));
    auto be32 = [](unsigned v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // Only the signature and the header chunk: the size is all the check reads.
    auto header = [&be32](unsigned w, unsigned h) {
        return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
               std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
    };
    write("assets/img/index_page/barn_front_bg.png", header(60000, 60000));
    // One a renderer might take, at a gigabyte: far beyond any picture of the game.
    write("assets/img/index_page/parents_bt.png", header(16384, 16384));
    write("title.txt", "at 8.1 screenshot " + path("shot.png") + "\n+0 quit\n");
    HostRun r = run({"sh", kWithXvfb, "1280x1024x24", kDesktop, "--data", path("data"), "--assets",
                     path("assets"), "--now", "2026-06-01T10:00:00", "--script", path("title.txt"),
                     "--fast"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("picture too large: img/index_page/barn_front_bg.png (60000x60000"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("picture too large: img/index_page/parents_bt.png (16384x16384; the "
                         "largest is 4096x4096)"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("scene index_page"), std::string::npos) << r.out;
}

TEST_F(DesktopHost, RefusesADataFolderOfAnotherUserBeforeOpeningAWindow) {
    std::string theirs = "/";
    if (::geteuid() == 0) {
        theirs = path("theirs");
        std::filesystem::create_directory(theirs);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    }
    HostRun r = run({kDesktop, "--data", theirs}, {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(
        r.err.find("the data folder " + theirs + " is not usable: it belongs to another user"),
        std::string::npos)
        << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(theirs == "/" ? path(".") : theirs));
}

// A script longer than 16 MiB is refused once that much is read, from a file, a device or a pipe
// that never ends, with one line and before a window opens.
TEST_F(DesktopHost, AScriptLargerThanSixteenMiBStopsAtOnceWithOneLine) {
    write("over.txt", "");
    ASSERT_EQ(::truncate(path("over.txt").c_str(), 16 * 1024 * 1024 + 1), 0);
    const struct {
        std::vector<std::string> argv;
        std::string named;
    } kCases[] = {
        {{kDesktop, "--script", path("over.txt")}, "the script " + path("over.txt")},
        {{kDesktop, "--script", "/dev/zero"}, "the script /dev/zero"},
        {{"sh", "-c", "cat /dev/zero | \"$0\" --script -", kDesktop},
         "the script from standard input"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.named);
        HostRun r = run(c.argv, kNoDisplay);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "tuppel-desktop: " + c.named +
                             " is larger than 16 MiB, the most a script may hold\n");
    }
}

// Under AddressSanitizer a process reserves terabytes of address space for itself: no limit of
// the host's memory can be tried there.
#if defined(__SANITIZE_ADDRESS__)
const std::string kMemoryLimit = "";
#else
const std::string kMemoryLimit = "ulimit -v 102400; ";
#endif

// A script past the event bound is refused at once, in little memory and before a window opens,
// in the headless host's words; one that needs more memory than there is ends with one line.
TEST_F(DesktopHost, AScriptPastTheEventBoundStopsAtOnceWithOneLine) {
    std::string drags, taps;
    for (int i = 0; i < 200; ++i) drags += "at " + std::to_string(i) + " drag 0 1 1 2 2 100000\n";
    while (taps.size() < 16 * 1024 * 1024 - 1000) taps += "+0.02 tap 1 1\n";
    write("drags.txt", drags);
    write("taps.txt", taps);
    const std::string past =
        "line 40: this line takes the script past 4000000 events, the most a "
        "script may hold: at 39 drag 0 1 1 2 2 100000\n";
    const struct {
        std::string command, err;
    } kCases[] = {
        {"exec \"$0\" --script \"$1\"",
         "tuppel-desktop: script " + path("drags.txt") + ": " + past},
        {"exec \"$0\" --script - < \"$1\"", "tuppel-desktop: script (standard input): " + past},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.command);
        const auto start = std::chrono::steady_clock::now();
        HostRun r =
            run({"sh", "-c", kMemoryLimit + c.command, kDesktop, path("drags.txt")}, kNoDisplay);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, c.err);
    }
    if (!kMemoryLimit.empty()) {
        HostRun r = run(
            {"sh", "-c", kMemoryLimit + "exec \"$0\" --script \"$1\"", kDesktop, path("taps.txt")},
            kNoDisplay);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "tuppel-desktop: out of memory\n");
    }
}

// Option values, unknown options and paths are quoted in messages escaped and cut short, as the
// headless host quotes them.
TEST_F(DesktopHost, UserTextInMessagesIsEscapedAndCutShort) {
    const std::string hostile = "\x1b]0;owned\a\x1b[2J";
    const std::string escaped = "\\x1B]0;owned\\x07\\x1B[2J";
    for (const std::string& text : {hostile, hostile + std::string(100000, 'y')}) {
        const bool cut = text.size() > 200;
        SCOPED_TRACE(cut ? "long" : "short");
        // Files with the text in their name, where names that long can be made at all.
        write(text, "a file");
        write(text + ".bad", "at 1 jump\n");
        std::error_code tooLong;
        std::filesystem::create_directory(path(text + ".open"), tooLong);
        ::chmod(path(text + ".open").c_str(), 0777);
        const std::vector<std::vector<std::string>> kCases = {
            {"--now", text},
            {"--lang", text},
            {"--frame", text},
            {"--screenshot-after", text, "shot.png"},
            {"--bench-frames", text},
            {"--" + text},
            {"--assets", path(text + ".none")},
            {"--data", path(text) + "/data"},
            {"--data", path(text + ".open")},
            {"--script", path(text + ".none")},
            {"--script", path(text + ".bad")},
        };
        for (const auto& args : kCases) {
            SCOPED_TRACE(args[0]);
            std::vector<std::string> argv = {kDesktop};
            argv.insert(argv.end(), args.begin(), args.end());
            HostRun r = run(argv, kNoDisplay);
            EXPECT_EQ(r.code, 2);
            EXPECT_EQ(r.err.find_first_of("\x1b\a"), std::string::npos) << r.err.substr(0, 300);
            EXPECT_NE(r.err.find(escaped), std::string::npos) << r.err.substr(0, 300);
            // Beside the usage text that follows a mistaken option.
            EXPECT_LT(r.err.size(), 4000u);
            if (cut) {
                EXPECT_NE(r.err.find("yyy..."), std::string::npos) << r.err.substr(0, 300);
            }
        }
    }
}

// Names that reach the window's output only once it runs (a screenshot's, the data and asset
// folders in the game's log lines) are escaped there as in messages; the files keep their names.
TEST_F(DesktopHost, ControlBytesInNamesTheRunPrintsReachNoStream) {
    if (!haveXvfb()) GTEST_SKIP() << "Xvfb or xauth is not installed (Debian packages xvfb, xauth)";
    const std::string hostile = "\x1b]0;owned\a\x7f";
    const std::string escaped = "\\x1B]0;owned\\x07\\x7F";
    std::filesystem::create_directories(path("assets" + hostile + "/manifest/folder.json"));
    const std::string script = "script" + hostile + ".txt";
    write(script, "at 1 screenshot " + path("shot" + hostile + ".png") + "\n+0 screenshot " +
                      path("none" + hostile + "/shot.png") + "\n");
    HostRun r = run({"sh", kWithXvfb, "1280x1024x24", kDesktop, "--data", path("data" + hostile),
                     "--assets", path("assets" + hostile), "--script", path(script), "--fast"});
    // The screenshot that cannot be written ends the run.
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_TRUE(std::filesystem::exists(path("shot" + hostile + ".png")));
    for (const std::string* stream : {&r.out, &r.err})
        EXPECT_EQ(stream->find_first_of("\x1b\a\x7f"), std::string::npos) << *stream;
    EXPECT_NE(r.out.find("screenshot " + path("shot" + escaped + ".png") + " 1024x768 colours "),
              std::string::npos)
        << r.out;
    for (const std::string& line :
         {"cannot write the screenshot " + path("none" + escaped + "/shot.png") + " (",
          "write file success: " + path("data" + escaped) + "/obj_json\n",
          "asset manifest unreadable: " + path("assets" + escaped) + "/manifest/folder.json\n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n" << r.err;
}

// So is one whose access list lets another user write in it, though its mode is 700.
TEST_F(DesktopHost, RefusesADataFolderItsAccessListLetsOthersWriteIn) {
    if (std::system("command -v setfacl >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "setfacl is not installed";
    const std::string folder = path("shared");
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    if (std::system(("setfacl -m u:65534:rwx " + folder + " 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no access lists on this file system";
    HostRun r = run({kDesktop, "--data", folder}, kNoDisplay);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_EQ(r.err, "tuppel-desktop: the data folder " + folder +
                         " is not usable: its access list lets others write to it (user 65534; "
                         "mend it with setfacl -x u:65534 " +
                         folder + ")\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// A folder other users can write in is refused before a window opens, with the command that
// mends it; a group's folder is used (the run then stops for want of a display, exit 3).
TEST_F(DesktopHost, RefusesADataFolderOtherUsersCanWriteInBeforeOpeningAWindow) {
    const struct {
        mode_t mode;
        bool refused;
    } kModes[] = {
        {0777, true}, {01777, true}, {0757, true}, {0775, false}, {0755, false}, {0700, false},
    };
    for (const auto& m : kModes) {
        const std::string folder = path("mode-" + std::to_string(m.mode));
        SCOPED_TRACE(folder);
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), m.mode), 0);
        HostRun r = run({kDesktop, "--data", folder}, kNoDisplay);
        EXPECT_EQ(r.code, m.refused ? 2 : 3) << r.err;
        if (m.refused) {
            EXPECT_EQ(r.err, "tuppel-desktop: the data folder " + folder +
                                 " is not usable: other users can write to it (mend it with "
                                 "chmod o-w " +
                                 folder + ")\n");
            EXPECT_TRUE(std::filesystem::is_empty(folder));
        }
    }

    // The default folder, made by the host under a umask of 0, is still used on the next launch.
    const mode_t old = ::umask(0);
    const std::vector<std::string> argv = {"env", "XDG_DATA_HOME=" + path("xdg"), kDesktop};
    HostRun first = run(argv, kNoDisplay);
    HostRun second = run(argv, kNoDisplay);
    ::umask(old);
    EXPECT_EQ(first.code, 3) << first.err;
    EXPECT_EQ(second.code, 3) << second.err;
    struct stat st;
    ASSERT_EQ(::stat(path("xdg/tuppels-barn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0775u);
}

}  // namespace
