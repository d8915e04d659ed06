// tuppel-headless: the game without a window, driven by a script and writing a trace of what it
// does (log lines, scenes, sounds, host calls, store writes, the loop, node dumps).
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "engine/terminal.h"
#include "hosts/common/cli.h"
#include "hosts/common/script.h"
#include "options.h"
#include "session.h"
#include "trace_writer.h"

namespace {

constexpr int kUsageError = 2;

int usageError(const std::string& message) {
    engine::writeTerminal(engine::TerminalStream::Err,
                          "tuppel-headless: " + message +
                              "\n(tuppel-headless --help lists the options and the script "
                              "commands)\n");
    return kUsageError;
}

// The data folder of a run without --data: made in the temporary directory and removed on every
// way out of main.
class TemporaryFolder {
public:
    TemporaryFolder() = default;
    ~TemporaryFolder() { remove(); }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool make() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tuppel-headless-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) return false;
        path_ = buffer.data();
        return true;
    }
    const std::string& path() const { return path_; }
    void remove() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
        path_.clear();
    }

private:
    std::string path_;
};

volatile std::sig_atomic_t gSignal = 0;

extern "C" void onSignal(int signal) {
    gSignal = signal;
    headless::requestStop();
}

// Interrupted, the run stops after its frame and cleans up, then dies of the same signal.
void stopOnSignals() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

int run(int argc, char** argv) {
    // A trace read through a pipe that closes early is a trace that could not be written (exit 1,
    // the temporary folder removed), not a death by signal.
    std::signal(SIGPIPE, SIG_IGN);
    headless::Options options = headless::parseOptions(argc, argv);
    if (!options.error.empty()) return usageError(options.error);
    if (options.help) {
        engine::writeTerminal(engine::TerminalStream::Out, headless::usageText());
        return 0;
    }

    // The whole script is checked before anything runs.
    std::vector<hosts::HostEvent> events;
    std::string error;
    bool tooLarge = false;
    if (options.script && !hosts::loadScript(*options.script, events, error,
                                             headless::refusedScriptCommands(), &tooLarge)) {
        // No option would mend a script too large: the one line says all.
        if (!tooLarge) return usageError(error);
        engine::writeTerminal(engine::TerminalStream::Err, "tuppel-headless: " + error + "\n");
        return kUsageError;
    }

    std::string problem = hosts::folderProblem(options.assets, options.data);
    if (!problem.empty()) return usageError(problem);

    TemporaryFolder temporary;
    std::string dataDir = options.data;
    if (dataDir.empty()) {
        if (!temporary.make())
            return usageError(std::string("cannot make a temporary folder: ") +
                              std::strerror(errno));
        dataDir = temporary.path();
    } else {
        const std::string unusable = engine::checkDataFolder(dataDir);
        if (!unusable.empty()) return usageError(unusable);
    }
    if (dataDir.back() != '/') dataDir += '/';

    std::ofstream file;
    if (!options.trace.empty()) {
        file.open(options.trace, std::ios::binary | std::ios::trunc);
        if (!file) {
            const int err = errno;
            return usageError("cannot write the trace " + hosts::shortened(options.trace) + ": " +
                              std::strerror(err));
        }
    }
    // Without a file the trace goes to standard output, through the terminal sink.
    headless::TraceWriter trace(options.trace.empty() ? nullptr : &file, options.pretty);

    stopOnSignals();
    int code = headless::runSession(options, dataDir, events, trace);
    if (gSignal) {
        temporary.remove();
        std::signal(gSignal, SIG_DFL);
        std::raise(gSignal);
    }
    if (trace.failed()) {
        engine::writeTerminal(engine::TerminalStream::Err,
                              "tuppel-headless: writing the trace failed\n");
        return 1;
    }
    return code;
}

}  // namespace

// Whatever the game or the host throws ends the run with one line, not an abort; the temporary
// folder is removed on the way out.
int main(int argc, char** argv) {
    return hosts::runGuarded("tuppel-headless", run, argc, argv);
}
