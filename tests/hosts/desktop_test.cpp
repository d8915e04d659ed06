// The desktop host as a person or CI starts it: a separate process that opens a window (under a
// virtual X server here), or says plainly that it cannot.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kDesktop = TUPPEL_DESKTOP_BIN;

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

    std::string dir_;
};

TEST_F(DesktopHost, ScreenshotPastTheLogoHasTheWindowSizeAndIsNotBlank) {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian package xvfb)";
    const std::string shot = path("shot.png");
    // Six seconds is past the logo (3.5 s) and the fade after it: the intro is on screen.
    HostRun r = run({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", kDesktop, "--data",
                     path("data"), "--screenshot-after", "6", shot});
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
    HostRun r =
        run({kDesktop, "--data", path("data")}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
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
    };
    for (const auto& args : cases) {
        std::vector<std::string> argv = {kDesktop};
        argv.insert(argv.end(), args.begin(), args.end());
        HostRun r = run(argv, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
        EXPECT_EQ(r.code, 2) << args[0] << ": " << r.err;
        EXPECT_NE(r.err.find("usage:"), std::string::npos) << args[0];
    }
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

}  // namespace
