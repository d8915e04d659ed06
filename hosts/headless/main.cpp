// tuppel-headless: the game without a window, driven by a script and writing a trace of what it
// does (log lines, scenes, sounds, host calls, store writes, the loop, node dumps).
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/file_utils.h"
#include "options.h"
#include "script.h"
#include "session.h"
#include "trace_writer.h"

namespace {

constexpr int kUsageError = 2;

int usageError(const std::string& message) {
    std::fprintf(stderr, "tuppel-headless: %s\n(tuppel-headless --help lists the options)\n",
                 message.c_str());
    return kUsageError;
}

bool readAll(std::istream& in, std::string& out) {
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return !in.bad();
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
    headless::Options options = headless::parseOptions(argc, argv);
    if (!options.error.empty()) return usageError(options.error);
    if (options.help) {
        std::fputs(headless::usageText(), stdout);
        return 0;
    }

    // The whole script is checked before anything runs.
    std::vector<headless::HostEvent> events;
    if (options.script) {
        std::string text;
        const std::string& source = *options.script;
        if (source == "-") {
            if (!readAll(std::cin, text))
                return usageError("cannot read the script from standard input");
        } else {
            // A folder opens like a file and reads as nothing: it would run as an empty script.
            if (isFolder(source)) return usageError("the script " + source + " is a folder");
            std::ifstream in(source, std::ios::binary);
            if (!in || !readAll(in, text))
                return usageError("cannot read the script " + source + ": " + std::strerror(errno));
        }
        std::string error;
        if (!headless::parseScript(text, events, error))
            return usageError("script " +
                              (source == "-" ? std::string("(standard input)") : source) + ": " +
                              error);
    }

    if (!options.assets.empty() && !isFolder(options.assets))
        return usageError("--assets " + options.assets + " is not a folder");

    std::string dataDir = options.data;
    bool temporary = dataDir.empty();
    if (temporary) {
        char pattern[] = "/tmp/tuppel-headless-XXXXXX";
        if (!::mkdtemp(pattern))
            return usageError(std::string("cannot make a temporary folder: ") +
                              std::strerror(errno));
        dataDir = pattern;
    } else {
        const std::string problem = engine::checkDataFolder(dataDir);
        if (!problem.empty()) return usageError(problem);
    }
    if (dataDir.back() != '/') dataDir += '/';

    std::ofstream file;
    if (!options.trace.empty()) {
        file.open(options.trace, std::ios::binary | std::ios::trunc);
        if (!file)
            return usageError("cannot write the trace " + options.trace + ": " +
                              std::strerror(errno));
    }
    std::ostream& out = options.trace.empty() ? std::cout : file;
    headless::TraceWriter trace(out, options.pretty);

    int code = headless::runSession(options, dataDir, events, trace);
    if (temporary) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    if (trace.failed()) {
        std::fprintf(stderr, "tuppel-headless: writing the trace failed\n");
        return 1;
    }
    return code;
}
