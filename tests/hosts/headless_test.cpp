// The headless host as tools and CI run it: a separate process with options and a script, writing
// one JSON record a line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kHost = TUPPEL_HEADLESS_BIN;

struct HostRun {
    int code = -1;
    std::string out, err;
    std::vector<Json::Value> trace;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Json::Value> parseLines(const std::string& text) {
    std::vector<Json::Value> records;
    Json::CharReaderBuilder builder;
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        Json::Value v;
        std::string error;
        EXPECT_TRUE(reader->parse(line.data(), line.data() + line.size(), &v, &error))
            << error << " in: " << line;
        records.push_back(v);
    }
    return records;
}

class HeadlessHost : public ::testing::Test {
protected:
    void SetUp() override {
        if (kHost.empty()) GTEST_SKIP() << "tuppel-headless is not built";
        char pattern[] = "/tmp/tuppel-headless-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    void writeScript(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }

    // Runs the host with `args` (and `input` on its standard input); the trace is read from
    // "trace.jsonl" when the arguments name it, else from standard output (and left as text with
    // --pretty).
    HostRun run(const std::vector<std::string>& args, const std::string& input = "",
                const std::vector<std::pair<std::string, std::string>>& env = {}) const {
        writeScript("stdin.txt", input);
        const std::string out = path("stdout.txt"), err = path("stderr.txt"),
                          in = path("stdin.txt");
        pid_t pid = ::fork();
        if (pid == 0) {
            int fdIn = ::open(in.c_str(), O_RDONLY);
            int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fdIn < 0 || fdOut < 0 || fdErr < 0) ::_exit(127);
            ::dup2(fdIn, 0);
            ::dup2(fdOut, 1);
            ::dup2(fdErr, 2);
            for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
            if (addressSpace_ > 0) {
                const rlimit limit{addressSpace_, addressSpace_};
                if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
            }
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(kHost.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(kHost.c_str(), argv.data());
            ::_exit(127);
        }
        HostRun r;
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        bool toFile = false, pretty = false;
        for (const std::string& a : args) {
            toFile = toFile || a == path("trace.jsonl");
            pretty = pretty || a == "--pretty";
        }
        if (toFile || !pretty) r.trace = parseLines(toFile ? slurp(path("trace.jsonl")) : r.out);
        return r;
    }

    // Runs the host with `args` and an endless stream of zero bytes on its standard input, from
    // a pipe; the host is killed if it has not ended within two minutes.
    HostRun runFedZeros(const std::vector<std::string>& args) const {
        const std::string err = path("stderr.txt");
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        pid_t writer = ::fork();
        if (writer == 0) {
            ::close(ends[0]);
            static const char zeros[64 * 1024] = {};
            while (::write(ends[1], zeros, sizeof zeros) > 0) {
            }
            ::_exit(0);
        }
        pid_t host = ::fork();
        if (host == 0) {
            int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int fdOut = ::open("/dev/null", O_WRONLY);
            if (fdErr < 0 || fdOut < 0) ::_exit(127);
            ::dup2(ends[0], 0);
            ::dup2(fdOut, 1);
            ::dup2(fdErr, 2);
            ::close(ends[0]);
            ::close(ends[1]);
            ::alarm(120);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(kHost.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(kHost.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(ends[0]);
        ::close(ends[1]);
        HostRun r;
        int status = 0;
        EXPECT_EQ(::waitpid(host, &status, 0), host);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_EQ(::waitpid(writer, nullptr, 0), writer);
        r.err = slurp(err);
        return r;
    }

    std::string dir_;
    rlim_t addressSpace_ = 0;  // the host's address space, when set
};

// The records of one type (and, when given, with a member equal to a value).
std::vector<Json::Value> records(const HostRun& r, const std::string& type,
                                 const char* member = nullptr, const std::string& value = "") {
    std::vector<Json::Value> out;
    for (const Json::Value& v : r.trace)
        if (v["type"] == type && (!member || v[member] == value)) out.push_back(v);
    return out;
}

const Json::Value* storeSet(const HostRun& r, const std::string& key) {
    for (const Json::Value& v : r.trace)
        if (v["type"] == "store" && v["op"] == "set" && v["key"] == key) return &v;
    return nullptr;
}

void expectNodeShape(const Json::Value& node) {
    static const std::set<std::string> kMembers = {
        "class",    "tag",     "z",       "globalZ", "pos",     "anchor", "size", "scale",
        "rotation", "visible", "opacity", "box",     "picture", "clip",   "text", "children"};
    ASSERT_TRUE(node.isObject());
    std::vector<std::string> names = node.getMemberNames();
    // A particle system also tells how many particles are alive.
    std::set<std::string> expected = kMembers;
    if (node["class"] == "ParticleSystem") expected.insert("particles");
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    EXPECT_EQ(node["box"].size(), 4u);
    EXPECT_EQ(node["pos"].size(), 2u);
    for (const Json::Value& child : node["children"]) expectNodeShape(child);
}

TEST_F(HeadlessHost, TracesTheLaunchAndTheScriptsCommands) {
    writeScript("script.txt",
                "# look, go away, come back\n"
                "at 1 dump\n"
                "\n"
                "+0.5 background   # the loop stops\n"
                "+1 foreground\n"
                "at 4 quit\n");
    HostRun r = run({"--data", path("data"), "--now", "2026-10-15T09:00:00", "--lang", "ko",
                     "--script", path("script.txt"), "--trace", path("trace.jsonl")});
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_GE(r.trace.size(), 5u);

    for (const Json::Value& v : r.trace) {
        ASSERT_TRUE(v["f"].isInt()) << v;
        ASSERT_TRUE(v["t"].isDouble()) << v;
        ASSERT_TRUE(v["type"].isString()) << v;
        EXPECT_NEAR(v["t"].asDouble(), v["f"].asInt() / 60.0, 0.0005);
    }
    EXPECT_EQ(r.trace.front()["f"].asInt(), 0);
    EXPECT_EQ(r.trace.front()["t"].asDouble(), 0.0);

    // The launch's own records, all at frame 0.
    auto first = records(r, "log", "text", "firstsetting");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["f"].asInt(), 0);
    auto host = records(r, "host", "method", "trackEvent");
    ASSERT_FALSE(host.empty());
    EXPECT_EQ(host[0]["arg"].asInt(), 100);
    EXPECT_EQ(host[0]["signature"].asString(), "(I)V");
    EXPECT_TRUE(host[0]["found"].asBool());
    const Json::Value* language = storeSet(r, "language");
    ASSERT_NE(language, nullptr);
    EXPECT_TRUE((*language)["value"].isInt());
    EXPECT_EQ((*language)["value"].asInt(), 1);
    const Json::Value* halloween = storeSet(r, "halloween");
    ASSERT_NE(halloween, nullptr);
    EXPECT_EQ((*halloween)["value"], Json::Value(true));
    EXPECT_FALSE(records(r, "store", "op", "flush").empty());
    auto scenes = records(r, "scene");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes[0]["event"].asString(), "enter");
    EXPECT_EQ(scenes[0]["name"].asString(), "logo");

    auto dumps = records(r, "dump");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["f"].asInt(), 60);
    const Json::Value& tree = dumps[0]["tree"];
    expectNodeShape(tree);
    EXPECT_EQ(tree["class"].asString(), "Scene");
    ASSERT_GE(tree["children"].size(), 1u);
    EXPECT_EQ(tree["children"][0]["class"].asString(), "logo");

    auto loop = records(r, "loop");
    ASSERT_EQ(loop.size(), 2u);
    EXPECT_EQ(loop[0]["op"].asString(), "stop");
    EXPECT_EQ(loop[0]["f"].asInt(), 90);
    EXPECT_EQ(loop[1]["op"].asString(), "start");
    EXPECT_EQ(loop[1]["f"].asInt(), 150);
    auto pause = records(r, "music", "op", "pause");
    ASSERT_EQ(pause.size(), 1u);
    EXPECT_EQ(pause[0]["f"].asInt(), 90);

    // A quit stops the host, not the game: no "end" record.
    EXPECT_TRUE(records(r, "end").empty());
    EXPECT_LE(r.trace.back()["f"].asInt(), 240);
}

TEST_F(HeadlessHost, KeepsTheFolderSoASecondRunIsASecondLaunch) {
    std::vector<std::string> args = {"--data", path("data"), "--seconds",
                                     "0.5",    "--trace",    path("trace.jsonl")};
    HostRun once = run(args);
    ASSERT_EQ(once.code, 0) << once.err;
    EXPECT_EQ(records(once, "log", "text", "firstsetting").size(), 1u);

    // Seeds for the store arrive typed and flushed before the game starts.
    args.insert(args.end(),
                {"--lang", "none", "--store", "record=12", "--store", "volume=0.5", "--store",
                 "badge_1=true", "--store", "name=Tuppel Barn", "--store", "whole=1.0"});
    HostRun twice = run(args);
    ASSERT_EQ(twice.code, 0) << twice.err;
    EXPECT_TRUE(records(twice, "log", "text", "firstsetting").empty());
    ASSERT_GE(twice.trace.size(), 5u);
    EXPECT_EQ(twice.trace[0]["key"].asString(), "record");
    EXPECT_EQ(twice.trace[0]["value"], Json::Value(12));
    EXPECT_EQ(twice.trace[1]["value"], Json::Value(0.5));
    EXPECT_EQ(twice.trace[2]["value"], Json::Value(true));
    EXPECT_EQ(twice.trace[3]["value"], Json::Value("Tuppel Barn"));
    // A decimal with nothing after the point is still a float, in the trace and on disk.
    EXPECT_EQ(twice.trace[4]["key"].asString(), "whole");
    EXPECT_EQ(twice.trace[4]["value"].type(), Json::realValue);
    EXPECT_EQ(twice.trace[4]["value"].asDouble(), 1.0);
    EXPECT_EQ(twice.trace[5]["op"].asString(), "flush");
    Json::Value onDisk;
    std::istringstream(slurp(path("data/settings.json"))) >> onDisk;
    EXPECT_EQ(onDisk["whole"].type(), Json::realValue);
    EXPECT_EQ(onDisk["record"].type(), Json::intValue);
    // A device reporting no language is filed with the other languages.
    const Json::Value* language = storeSet(twice, "language");
    ASSERT_NE(language, nullptr);
    EXPECT_EQ((*language)["value"].asInt(), 0);
    const Json::Value* market = storeSet(twice, "ChinaMarket");
    ASSERT_NE(market, nullptr);
    EXPECT_EQ((*market)["value"], Json::Value(false));
    EXPECT_EQ(storeSet(twice, "Chinalanguage"), nullptr);
    // The time limit stops the host, not the game.
    EXPECT_TRUE(records(twice, "end").empty());
    EXPECT_LE(twice.trace.back()["f"].asInt(), 30);
}

TEST_F(HeadlessHost, QuitFromStandardInputEndsAtItsFrame) {
    HostRun r =
        run({"--seconds", "100", "--script", "-"}, "at 0.25 tap 512 384\n+0.25 dump\n+0 quit\n");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.trace.back()["type"].asString(), "dump");
    EXPECT_EQ(r.trace.back()["f"].asInt(), 30);
    EXPECT_TRUE(records(r, "end").empty());
}

// The node found in a dump with this picture, or null.
const Json::Value* findPicture(const Json::Value& node, const std::string& picture) {
    if (node["picture"] == picture) return &node;
    for (const Json::Value& child : node["children"])
        if (const Json::Value* found = findPicture(child, picture)) return found;
    return nullptr;
}

// The exit question's OK, found by tapping the centre of its box in a dump, ends the game: the
// one "end" record, with no member beyond the common ones, is the last, and the run exits 0.
TEST_F(HeadlessHost, TheGamesOwnEndIsTheLastRecord) {
    const std::string ask = "at 9 key back\nat 10 dump\n";
    const std::vector<std::string> args = {
        "--now", "2026-10-15T09:00:00", "--frame", "1280x720", "--script", "-"};
    HostRun look = run(args, ask + "at 10 quit\n");
    ASSERT_EQ(look.code, 0) << look.err;
    auto dumps = records(look, "dump");
    ASSERT_EQ(dumps.size(), 1u);
    const Json::Value* ok = findPicture(dumps[0]["tree"], "img/popup/popup_bt_ok01_0.png");
    ASSERT_NE(ok, nullptr) << dumps[0];
    const Json::Value& box = (*ok)["box"];
    std::ostringstream tap;
    tap << ask << "at 10.5 tap " << box[0].asDouble() + box[2].asDouble() / 2 << " "
        << box[1].asDouble() + box[3].asDouble() / 2 << "\nat 20 quit\n";

    HostRun r = run(args, tap.str());
    ASSERT_EQ(r.code, 0) << r.err;
    auto ends = records(r, "end");
    ASSERT_EQ(ends.size(), 1u);
    std::vector<std::string> members = ends[0].getMemberNames();
    EXPECT_EQ(std::set<std::string>(members.begin(), members.end()),
              (std::set<std::string>{"f", "t", "type"}));
    EXPECT_EQ(ends[0]["f"].asInt(), 631);  // the tap's up, one frame after its down
    EXPECT_EQ(r.trace.back(), ends[0]);
}

// The first node of a class in a dump, or null.
const Json::Value* findClass(const Json::Value& node, const std::string& name) {
    if (node["class"] == name) return &node;
    for (const Json::Value& child : node["children"])
        if (const Json::Value* found = findClass(child, name)) return found;
    return nullptr;
}

// Map, sheep yard, the dirty sheep 2, its washing, and a finger moving over it: the sponge's
// bubbles show, and the dump counts them.
TEST_F(HeadlessHost, DumpCountsTheSoapBubblesOfTheWashingGame) {
    HostRun r = run({"--now", "2026-06-01T10:00:00", "--store", "sheep_2_status=4", "--script", "-",
                     "--seconds", "30"},
                    "at 9 tap 512 331\n"     // the title's start
                    "at 13 tap 872 284\n"    // the lambs: the sheep yard
                    "at 17 tap 512 334\n"    // sheep 2
                    "+0.5 tap 762 100\n"     // washing
                    "+1.5 down 1 552 464\n"  // a finger on the sheep
                    "+0.1 move 1 560 470\n"
                    "+0.2 move 1 570 480\n"
                    "+0 dump\n+0 quit\n");
    ASSERT_EQ(r.code, 0) << r.err;
    auto dumps = records(r, "dump");
    ASSERT_EQ(dumps.size(), 1u);
    const Json::Value& tree = dumps[0]["tree"];
    expectNodeShape(tree);
    const Json::Value* sponge = findClass(tree, "sponge");
    ASSERT_NE(sponge, nullptr) << "the washing game is not open";
    const Json::Value* bubbles = findClass(*sponge, "ParticleSystem");
    ASSERT_NE(bubbles, nullptr);
    EXPECT_TRUE((*bubbles)["visible"].asBool());
    EXPECT_GT((*bubbles)["particles"].asInt(), 0);
    EXPECT_LE((*bubbles)["particles"].asInt(), 40);
}

// A script error points at --help, so --help must tell the script's commands too.
TEST_F(HeadlessHost, HelpListsTheScriptCommandsItsErrorsPointAt) {
    // Naming a trace file keeps the help text on standard output from being read as one.
    HostRun help = run({"--help", "--trace", path("trace.jsonl")});
    EXPECT_EQ(help.code, 0);
    std::size_t at = help.out.find("Script lines:");
    ASSERT_NE(at, std::string::npos) << help.out;
    const std::string lines = help.out.substr(at);
    for (const char* command : {"tap X Y", "down ID X Y", "move ID X Y", "up ID X Y", "cancel ID",
                                "multi ID X Y", "multi-move", "multi-up", "drag ID X1 Y1 X2 Y2 N",
                                "key back", "key CODE", "background", "foreground", "dump", "quit"})
        EXPECT_NE(lines.find(command), std::string::npos) << command;
    // What this host refuses is not offered.
    EXPECT_EQ(lines.find("screenshot"), std::string::npos);
    EXPECT_EQ(lines.find("window"), std::string::npos);

    writeScript("bad.txt", "at 1 jump\n");
    HostRun bad = run({"--script", path("bad.txt"), "--trace", path("trace.jsonl")});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("--help lists the options and the script commands"), std::string::npos)
        << bad.err;
}

// Map, sheep yard, the woolly sheep 2, its shearing, and the scissors held: the first snip (a
// third of a second in) puffs wool, and the dump a few frames later counts it.
TEST_F(HeadlessHost, DumpCountsTheWoolPuffOfASnipInTheShearingGame) {
    HostRun r = run({"--now", "2026-06-01T10:00:00", "--store", "sheep_2_status=3", "--script", "-",
                     "--seconds", "30"},
                    "at 9 tap 512 331\n"      // the title's start
                    "at 13 tap 872 284\n"     // the lambs: the sheep yard
                    "at 17 tap 512 334\n"     // sheep 2
                    "+0.5 tap 597 100\n"      // shearing
                    "+1.5 down 1 150 180\n"   // a finger on the scissors
                    "+0.4 dump\n+0 quit\n");  // four frames after the first snip
    ASSERT_EQ(r.code, 0) << r.err;
    auto dumps = records(r, "dump");
    ASSERT_EQ(dumps.size(), 1u);
    const Json::Value* tool = findClass(dumps[0]["tree"], "scissors");
    ASSERT_NE(tool, nullptr) << "the shearing game is not open";
    const Json::Value* puff = findClass(*tool, "ParticleSystem");
    ASSERT_NE(puff, nullptr) << "no snip yet";
    EXPECT_TRUE((*puff)["visible"].asBool());
    EXPECT_GT((*puff)["particles"].asInt(), 0);
    EXPECT_LE((*puff)["particles"].asInt(), 24);
    for (const Json::Value& line : records(r, "log"))
        EXPECT_NE(line["text"].asString().rfind("particle file", 0), 0u) << line["text"];
}

TEST_F(HeadlessHost, MalformedScriptLineStopsTheRunBeforeAnythingRuns) {
    const char* kBad[] = {
        "at 1 jump",
        "tap 1 2",
        "at x tap 1 2",
        "at 1 tap 1",
        "at 1 tap 1 2 3",
        "+-1 dump",
        "at 1 drag 0 0 9 9",
        "at 1 key up",
        "at 1 multi 1 2 3 4",
        "at 1 down a 1 2",
        "at 1 quit now",
        "at -1 dump",
        // No finger is down to move or lift; no window to take a picture of or to resize.
        "at 1 move 0 1 2",
        "at 1 multi-up 0 1 2",
        "at 1 screenshot shot.png",
        "at 1 window 1280 720",
    };
    for (const char* bad : kBad) {
        writeScript("bad.txt", std::string("# two good lines first\nat 0 dump\n") + bad + "\n");
        HostRun r = run(
            {"--data", path("data"), "--script", path("bad.txt"), "--trace", path("trace.jsonl")});
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_NE(r.err.find("line 3"), std::string::npos) << bad << " -> " << r.err;
        EXPECT_TRUE(r.trace.empty()) << bad;
        EXPECT_FALSE(std::filesystem::exists(path("data/settings.json"))) << bad;
    }

    // A long line with terminal control bytes is echoed once, cut short and escaped.
    writeScript("long.txt", "at 1 tap 1 \x1b]0;title\a" + std::string(1 << 20, 'x') + "\n");
    HostRun longLine = run({"--script", path("long.txt")});
    EXPECT_EQ(longLine.code, 2);
    EXPECT_LT(longLine.err.size(), 600u);
    EXPECT_EQ(longLine.err.find_first_of("\x1b\a"), std::string::npos);
    EXPECT_NE(longLine.err.find("line 1: Y is not a number: '\\x1B]0;title\\x07xxx"),
              std::string::npos)
        << longLine.err.substr(0, 600);

    // A folder given as the script is no empty script.
    std::filesystem::create_directory(path("folder"));
    HostRun r = run({"--data", path("data"), "--script", path("folder")});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.trace.empty());
    EXPECT_FALSE(std::filesystem::exists(path("data/settings.json")));
}

// Asset files the game cannot use are logged into the trace and skipped; the game plays on.
TEST_F(HeadlessHost, UnusableAssetFilesAreLoggedToTheTraceAndTheGameStarts) {
    const std::string assets = path("assets");
    std::filesystem::create_directories(assets + "/manifest");
    std::filesystem::create_directories(assets + "/img/index_page");
    std::ofstream(assets + "/manifest/deep.json")
        << "{\"clips\":" << std::string(1001, '[') << std::string(1001, ']') << "}";
    std::ofstream(assets + "/img/index_page/barn_front_bg.png") << "not a picture";
    auto be32 = [](unsigned v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    auto header = [&be32](unsigned w, unsigned h) {
        return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
               std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
    };
    // The window refuses it before decoding; the trace tells the same.
    std::ofstream(assets + "/img/index_page/parents_bt.png", std::ios::binary)
        << header(16384, 16384);
    // Cut short in its first data chunk: the window could not decode it.
    std::ofstream(assets + "/img/index_page/barn_index_button_mac.png", std::ios::binary)
        << header(200, 80) + be32(5000) + "IDAT" + std::string(100, '\x01');
    HostRun r = run({"--assets", assets, "--now", "2026-06-01T10:00:00", "--seconds", "8"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        records(r, "log", "text", "asset manifest unreadable: " + assets + "/manifest/deep.json")
            .size(),
        1u);
    EXPECT_EQ(
        records(r, "log", "text", "picture unreadable: img/index_page/barn_front_bg.png").size(),
        1u);
    EXPECT_EQ(records(r, "log", "text",
                      "picture too large: img/index_page/parents_bt.png (16384x16384; the "
                      "largest is 4096x4096)")
                  .size(),
              1u);
    EXPECT_EQ(
        records(r, "log", "text", "picture unreadable: img/index_page/barn_index_button_mac.png")
            .size(),
        1u);
    EXPECT_EQ(records(r, "scene", "name", "index_page").size(), 1u);
}

TEST_F(HeadlessHost, BadFoldersAndAnUnwritableTraceLeaveNothingBehind) {
    std::ofstream(path("file")) << "not a folder";
    const std::string tmp = path("tmp");
    std::filesystem::create_directory(tmp);
    const struct {
        std::vector<std::string> args;
        int code;
        std::string message;
    } kCases[] = {
        {{"--data", path("file")}, 2, "--data " + path("file") + " is not a folder"},
        {{"--assets", path("none")}, 2, "--assets " + path("none") + " is not a folder"},
        {{"--trace", path("no/such/folder/trace.jsonl")}, 2, "cannot write the trace"},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--seconds", "0.1"});
        HostRun r = run(args, "", {{"TMPDIR", tmp}});
        EXPECT_EQ(r.code, c.code) << c.message;
        EXPECT_NE(r.err.find("tuppel-headless: " + c.message), std::string::npos) << r.err;
        // The temporary data folder of a run without --data is gone on every way out.
        EXPECT_TRUE(std::filesystem::is_empty(tmp)) << c.message;
    }
    HostRun fine = run({"--seconds", "0.1"}, "", {{"TMPDIR", tmp}});
    EXPECT_EQ(fine.code, 0) << fine.err;
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// A reader that goes away (a pipe into head) is a trace that cannot be written: the run stops
// with exit 1, and its temporary folder goes too.
TEST_F(HeadlessHost, ATraceNobodyReadsEndsTheRunAndLeavesNothingBehind) {
    const std::string tmp = path("tmp");
    std::filesystem::create_directory(tmp);
    const std::string err = path("stderr.txt");
    pid_t pid = ::fork();
    if (pid == 0) {
        int ends[2];
        int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::pipe(ends) != 0 || fdErr < 0) ::_exit(127);
        ::close(ends[0]);
        ::dup2(ends[1], 1);
        ::dup2(fdErr, 2);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        ::execl(kHost.c_str(), kHost.c_str(), "--seconds", "100000", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(slurp(err), "tuppel-headless: writing the trace failed\n");
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

// Interrupted, the host still removes its temporary folder, then dies of the same signal.
TEST_F(HeadlessHost, AnInterruptedRunLeavesNothingBehind) {
    const std::string tmp = path("tmp");
    std::filesystem::create_directory(tmp);
    const std::string trace = path("trace.jsonl");
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::filesystem::remove(trace);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("TMPDIR", tmp.c_str(), 1);
            ::execl(kHost.c_str(), kHost.c_str(), "--seconds", "100000", "--trace", trace.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Once the game runs (its folder made, its first frames traced).
        for (int i = 0; i < 500 && slurp(trace).find("\"type\":\"scene\"") == std::string::npos;
             ++i)
            ::usleep(10000);
        ASSERT_FALSE(std::filesystem::is_empty(tmp));
        ASSERT_EQ(::kill(pid, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(std::filesystem::is_empty(tmp));
    }
}

TEST_F(HeadlessHost, HostWithoutSomeMethodsTracesThemAsNotFoundAndTheGameRunsOn) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool trackViewFound, trackEventFound;
    };
    const Case cases[] = {
        {"every method", {}, true, true},
        {"no trackView", {"--no-host-method", "trackView"}, false, true},
        {"repeated",
         {"--no-host-method", "trackView", "--no-host-method", "trackEvent"},
         false,
         false},
        {"none at all", {"--no-host-methods"}, false, false},
    };
    writeScript("script.txt", "at 9 quit\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path("data"));
        std::vector<std::string> args = {"--data", path("data"), "--script", path("script.txt")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        HostRun r = run(args);
        ASSERT_EQ(r.code, 0) << r.err;
        auto view = records(r, "host", "method", "trackView");
        auto event = records(r, "host", "method", "trackEvent");
        ASSERT_EQ(view.size(), 1u);
        ASSERT_FALSE(event.empty());
        EXPECT_EQ(view[0]["found"], Json::Value(c.trackViewFound));
        for (const Json::Value& e : event) EXPECT_EQ(e["found"], Json::Value(c.trackEventFound));
        if (c.options == std::vector<std::string>{"--no-host-methods"}) {
            for (const Json::Value& h : records(r, "host")) EXPECT_FALSE(h["found"].asBool()) << h;
        }
        // Skipped silently: the splashes still hand over to the title page.
        EXPECT_FALSE(records(r, "scene", "name", "index_page").empty());
    }

    // A name the host never had is a mistake on the command line.
    HostRun r = run(
        {"--data", path("data"), "--no-host-method", "openURL", "--script", path("script.txt")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("openURL"), std::string::npos) << r.err;
    EXPECT_TRUE(r.trace.empty());
}

// Whether each flush reached the disk, told in its record, with what was logged about a failure
// right after it: the same trace for the same run, however fast the disk answers.
TEST_F(HeadlessHost, FlushRecordsSayWhetherTheWriteReachedTheDisk) {
    HostRun good = run({"--data", path("data"), "--seconds", "7"});
    ASSERT_EQ(good.code, 0) << good.err;
    auto flushes = records(good, "store", "op", "flush");
    ASSERT_GE(flushes.size(), 8u);  // the launch's two, and two rounds of the three care timers
    for (const Json::Value& f : flushes) EXPECT_EQ(f["written"], Json::Value(true)) << f;

    // Nothing can be created in a process's own /proc folder, not even by root.
    const std::vector<std::string> args = {"--data", "/proc/self", "--seconds", "7"};
    HostRun bad = run(args);
    ASSERT_EQ(bad.code, 0) << bad.err;
    const std::string failed =
        "settings store: flush to /proc/self/settings.json failed; the previous file is kept";
    std::size_t seen = 0;
    for (std::size_t i = 0; i < bad.trace.size(); ++i) {
        const Json::Value& v = bad.trace[i];
        if (v["type"] != "store" || v["op"] != "flush") continue;
        ++seen;
        EXPECT_EQ(v["written"], Json::Value(false)) << v;
        ASSERT_LT(i + 2, bad.trace.size());
        EXPECT_EQ(bad.trace[i + 1]["text"].asString(),
                  "cannot write file /proc/self/settings.json: No such file or directory");
        EXPECT_EQ(bad.trace[i + 2]["text"].asString(), failed);
        EXPECT_EQ(bad.trace[i + 2]["f"], v["f"]);
    }
    EXPECT_EQ(seen, flushes.size());
    for (int again = 0; again < 3; ++again) EXPECT_EQ(run(args).out, bad.out);
}

TEST_F(HeadlessHost, RefusesADataFolderOfAnotherUser) {
    std::string theirs = "/";
    if (::geteuid() == 0) {
        theirs = path("theirs");
        std::filesystem::create_directory(theirs);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    }
    HostRun r = run({"--data", theirs, "--seconds", "1"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(
        r.err.find("the data folder " + theirs + " is not usable: it belongs to another user"),
        std::string::npos)
        << r.err;
    EXPECT_TRUE(r.trace.empty());
}

constexpr std::size_t kScriptLimit = 16 * 1024 * 1024;

// A script longer than the limit is refused once the limit is read, never read whole: from a file
// that says its size, from a device or a pipe that never ends. One line says so.
TEST_F(HeadlessHost, AScriptLargerThanSixteenMiBStopsTheRunAtOnceWithOneLine) {
    // Exactly at the limit it still runs.
    writeScript("full.txt", "at 0 quit\n#" + std::string(kScriptLimit - 12, 'x') + "\n");
    ASSERT_EQ(std::filesystem::file_size(path("full.txt")), kScriptLimit);
    HostRun full = run({"--script", path("full.txt"), "--trace", path("trace.jsonl")});
    EXPECT_EQ(full.code, 0) << full.err;
    EXPECT_FALSE(full.trace.empty());

    writeScript("over.txt", "");
    ASSERT_EQ(::truncate(path("over.txt").c_str(), kScriptLimit + 1), 0);
    const struct {
        std::string script, named;
    } kCases[] = {
        {path("over.txt"), "the script " + path("over.txt")},
        {"/dev/zero", "the script /dev/zero"},
        {"-", "the script from standard input"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.script);
        std::filesystem::remove_all(path("data"));
        HostRun r = runFedZeros({"--data", path("data"), "--script", c.script});
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "tuppel-headless: " + c.named +
                             " is larger than 16 MiB, the most a script may hold\n");
        EXPECT_FALSE(std::filesystem::exists(path("data")));
    }
}

// Option values, unknown options and paths are quoted in messages as script lines are echoed:
// escaped, so nothing in them reaches the terminal as a control byte, and cut short.
TEST_F(HeadlessHost, UserTextInMessagesIsEscapedAndCutShort) {
    const std::string hostile = "\x1b]0;owned\a\x1b[2J";
    const std::string escaped = "\\x1B]0;owned\\x07\\x1B[2J";
    for (const std::string& text : {hostile, hostile + std::string(100000, 'y')}) {
        const bool cut = text.size() > 200;
        SCOPED_TRACE(cut ? "long" : "short");
        // Files with the text in their name, where names that long can be made at all.
        std::ofstream(path(text)) << "a file";
        std::ofstream(path(text + ".bad")) << "at 1 jump\n";
        std::error_code tooLong;
        std::filesystem::create_directory(path(text + ".open"), tooLong);
        ::chmod(path(text + ".open").c_str(), 0777);
        const std::vector<std::vector<std::string>> kCases = {
            {"--now", text},
            {"--lang", text},
            {"--frame", text},
            {"--rand-seed", text},
            {"--device-seed", text},
            {"--store", text},
            {"--seconds", text},
            {"--no-host-method", text},
            {"--" + text},
            {"--assets", path(text + ".none")},
            {"--data", path(text) + "/data"},
            {"--data", path(text + ".open")},
            {"--trace", path(text) + "/trace.jsonl"},
            {"--script", path(text + ".none")},
            {"--script", path(text + ".bad")},
        };
        for (const auto& args : kCases) {
            SCOPED_TRACE(args[0]);
            HostRun r = run(args);
            EXPECT_EQ(r.code, 2);
            EXPECT_EQ(r.err.find_first_of("\x1b\a"), std::string::npos) << r.err.substr(0, 300);
            EXPECT_NE(r.err.find(escaped), std::string::npos) << r.err.substr(0, 300);
            EXPECT_LT(r.err.size(), 2000u);
            if (cut) {
                EXPECT_NE(r.err.find("yyy..."), std::string::npos) << r.err.substr(0, 300);
            }
        }
    }
}

// User text that reaches the trace through the game (the data folder in its log lines, the asset
// folder in the manifest's, a --store key) is escaped on the trace for people, as in messages; the
// JSON trace keeps the strings as they are, in JSON's own escapes, on standard output or in a file.
TEST_F(HeadlessHost, ControlBytesInFoldersKeysAndNamesReachNoStream) {
    const std::string hostile = "\x1b]0;owned\a\x7f";
    const std::string escaped = "\\x1B]0;owned\\x07\\x7F";
    const std::string assets = path("assets" + hostile), script = "script" + hostile + ".txt";
    // A folder where a manifest file should be: logged as unreadable, with its path.
    std::filesystem::create_directories(assets + "/manifest/folder.json");
    writeScript(script, "at 0.5 dump\n");
    auto runWith = [&](std::vector<std::string> args) {
        std::filesystem::remove_all(path("data" + hostile));
        args.insert(args.end(), {"--data", path("data" + hostile), "--assets", assets, "--store",
                                 hostile + "=1", "--script", path(script), "--seconds", "1",
                                 "--now", "2026-06-01T10:00:00", "--rand-seed", "1"});
        HostRun r = run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r;
    };
    const std::string kShown[] = {
        "log    write file success: " + path("data" + escaped) + "/obj_json\n",
        "log    asset manifest unreadable: " + path("assets" + escaped) + "/manifest/folder.json\n",
        "store  set " + escaped + " = 1\n",
    };
    for (bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "pretty trace in a file" : "pretty trace on standard output");
        HostRun r =
            runWith(toFile ? std::vector<std::string>{"--pretty", "--trace", path("trace.txt")}
                           : std::vector<std::string>{"--pretty"});
        const std::string trace = toFile ? slurp(path("trace.txt")) : r.out;
        EXPECT_EQ(trace.find_first_of("\x1b\a\x7f"), std::string::npos) << trace;
        for (const std::string& line : kShown)
            EXPECT_NE(trace.find(line), std::string::npos) << line;
    }

    HostRun onScreen = runWith({});
    EXPECT_EQ(onScreen.out.find_first_of("\x1b\a\x7f"), std::string::npos);
    HostRun inFile = runWith({"--trace", path("trace.jsonl")});
    EXPECT_EQ(inFile.trace, onScreen.trace);
    EXPECT_NE(storeSet(onScreen, hostile), nullptr);
    EXPECT_EQ(records(onScreen, "log", "text",
                      "write file success: " + path("data" + hostile) + "/obj_json")
                  .size(),
              1u);
}

// A folder any other user can write in (with or without the sticky bit) is refused, with the
// command that mends it; one a group can write in is the user's choice and is used.
TEST_F(HeadlessHost, RefusesADataFolderOtherUsersCanWriteIn) {
    const struct {
        mode_t mode;
        bool refused;
    } kModes[] = {
        {0777, true},  {01777, true}, {0757, true},  {0703, true},
        {0775, false}, {0755, false}, {0700, false}, {02775, false},
    };
    for (const auto& m : kModes) {
        const std::string folder = path("mode-" + std::to_string(m.mode));
        SCOPED_TRACE(folder);
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), m.mode), 0);
        HostRun r = run({"--data", folder, "--seconds", "0"});
        if (!m.refused) {
            EXPECT_EQ(r.code, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
                  "tuppel-headless: the data folder " + folder +
                      " is not usable: other users can write to it (mend it with chmod o-w " +
                      folder + ")");
        EXPECT_TRUE(r.trace.empty());
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        // What the message says mends it.
        ASSERT_EQ(::chmod(folder.c_str(), m.mode & ~mode_t{S_IWOTH}), 0);
        HostRun mended = run({"--data", folder, "--seconds", "0"});
        EXPECT_EQ(mended.code, 0) << mended.err;
    }

    // A folder the host makes itself is used again on the next launch, whatever the umask.
    const mode_t old = ::umask(0);
    const std::string made = path("made/data");
    HostRun first = run({"--data", made, "--seconds", "0"});
    HostRun second = run({"--data", made, "--seconds", "0"});
    ::umask(old);
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(second.code, 0) << second.err;
    for (const std::string& dir : {path("made"), made}) {
        struct stat st;
        ASSERT_EQ(::stat(dir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0775u) << dir;
    }
}

// Nor one whose access list lets another user or group write in it, though its mode is 700: the
// message names them and the command that mends it. The owning group may write, as by its mode.
TEST_F(HeadlessHost, RefusesADataFolderItsAccessListLetsOthersWriteIn) {
    if (std::system("command -v setfacl >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "setfacl is not installed";
    const std::string me = std::to_string(::geteuid()), myGroup = std::to_string(::getegid());
    const struct {
        const char* name;
        std::string entries;  // as setfacl -m takes them
        std::string who;      // "" when the folder is used
        std::string mend;
    } kCases[] = {
        {"NamedUser", "u:65534:rwx", "user 65534", "u:65534"},
        {"NamedGroup", "g:65533:-w-", "group 65533", "g:65533"},
        {"UserAndGroup", "u:65534:rwx,g:65533:rwx,u:65532:r-x", "user 65534, group 65533",
         "u:65534,g:65533"},
        {"WriteMaskedOff", "u:65534:rwx,g:65533:rwx,m:r-x", "", ""},
        {"ReadOnly", "u:65534:r-x,g:65533:r--", "", ""},
        {"OwningGroup", "g::rwx", "", ""},
        {"OwnersOwnEntries", "u:" + me + ":rwx,g:" + myGroup + ":rwx", "", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string folder = path(std::string("acl-") + c.name);
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
        if (std::system(("setfacl -m " + c.entries + " " + folder + " 2>/dev/null").c_str()) != 0)
            GTEST_SKIP() << "no access lists on this file system";
        HostRun r = run({"--data", folder, "--seconds", "0"});
        if (c.who.empty()) {
            EXPECT_EQ(r.code, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.code, 2);
        const std::string command = "setfacl -x " + c.mend + " " + folder;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')),
                  "tuppel-headless: the data folder " + folder +
                      " is not usable: its access list lets others write to it (" + c.who +
                      "; mend it with " + command + ")");
        EXPECT_TRUE(r.trace.empty());
        EXPECT_TRUE(std::filesystem::is_empty(folder));
        // What the message says mends it.
        ASSERT_EQ(std::system(command.c_str()), 0);
        HostRun mended = run({"--data", folder, "--seconds", "0"});
        EXPECT_EQ(mended.code, 0) << mended.err;
    }
}

// Under AddressSanitizer a process reserves terabytes of address space for itself: no limit of
// the host's memory can be tried there, and reading a script takes ten times as long.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryLimitsWork = false;
constexpr std::chrono::seconds kAtOnce(30);
#else
constexpr bool kMemoryLimitsWork = true;
constexpr std::chrono::seconds kAtOnce(5);
#endif

// What a script stands for is bounded, not only its bytes: one past the event bound is refused at
// once and in little memory, from a file or standard input, with its line and one line of reason
// (the lines before it are counted, not made). One that needs more memory than there is ends with
// one line too, not an abort. A long multi line is read in time that grows with its length.
TEST_F(HeadlessHost, AScriptPastTheEventBoundStopsTheRunAtOnceWithOneLine) {
    auto dragLines = [](int count) {
        std::string lines;
        for (int i = 0; i < count; ++i)
            lines += "at " + std::to_string(i) + " drag 0 1 1 2 2 100000\n";
        return lines;
    };
    const std::string drags = dragLines(200);
    writeScript("drags.txt", drags);
    // Taps to near the byte limit, two events each, then drags to pass the event bound.
    std::string taps;
    int tapLines = 0;
    for (; taps.size() < kScriptLimit - 1000; ++tapLines) taps += "+0.02 tap 1 1\n";
    writeScript("taps.txt", taps);
    writeScript("taps-drags.txt", taps + dragLines(20));
    const int crossing = tapLines + static_cast<int>((4000000 - 2 * tapLines) / 100002) + 1;
    const std::string past =
        "this line takes the script past 4000000 events, the most a script may hold: ";
    const struct {
        std::string script, input, err;
    } kCases[] = {
        {path("drags.txt"), "",
         "script " + path("drags.txt") + ": line 40: " + past + "at 39 drag 0 1 1 2 2 100000"},
        {"-", drags, "script (standard input): line 40: " + past + "at 39 drag 0 1 1 2 2 100000"},
        {path("taps-drags.txt"), "",
         "script " + path("taps-drags.txt") + ": line " + std::to_string(crossing) + ": " + past +
             "at " + std::to_string(crossing - tapLines - 1) + " drag 0 1 1 2 2 100000"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.err);
        addressSpace_ = kMemoryLimitsWork ? 100 << 20 : 0;
        const auto start = std::chrono::steady_clock::now();
        HostRun r = run({"--data", path("data"), "--script", c.script}, c.input);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "tuppel-headless: " + c.err + "\n");
        EXPECT_LT(took, kAtOnce);
        EXPECT_TRUE(r.trace.empty());
        EXPECT_FALSE(std::filesystem::exists(path("data")));
    }

    if (kMemoryLimitsWork) {
        // Within the bounds, but not within this memory.
        addressSpace_ = 100 << 20;
        HostRun r = run({"--script", path("taps.txt")});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "tuppel-headless: out of memory\n");
        addressSpace_ = 0;
    }

    // 1.3 million fingers down at once, in a line of 14 MB; the run ends before they are.
    std::string multi = "at 0 quit\nat 1 multi";
    for (int id = 0; id < 1300000; ++id) multi += " " + std::to_string(id) + " 1 1";
    writeScript("multi.txt", multi + "\n");
    const auto start = std::chrono::steady_clock::now();
    HostRun r = run({"--script", path("multi.txt"), "--trace", path("trace.jsonl")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4 * kAtOnce);
}

}  // namespace
