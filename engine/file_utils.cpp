#include "engine/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"

namespace engine {

namespace {

std::string withSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    if (xdg && xdg[0] == '/') return withSeparator(xdg) + "tuppels-barn/";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return withSeparator(home) + ".local/share/tuppels-barn/";
    return "/tmp/tuppels-barn/";
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p: each missing component is created in turn.
void makeDirectories(const std::string& dir) {
    if (dir.empty() || isDirectory(dir)) return;
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            log("cannot create folder %s: %s", part.c_str(), std::strerror(errno));
            return;
        }
    }
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A relative path that is not a file here may name an asset in the asset folder.
std::string resolve(const std::string& path) {
    if (path.empty() || path[0] == '/' || isRegularFile(path)) return path;
    std::string full = Assets::instance().fullPath(path);
    return full.empty() ? path : full;
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

std::string FileUtils::getWritablePath() const {
    std::string dir = writable_.empty() ? defaultWritablePath() : writable_;
    makeDirectories(dir);
    return dir;
}

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = withSeparator(dir);
}

bool FileUtils::isFileExist(const std::string& path) const {
    return isRegularFile(resolve(path));
}

std::string FileUtils::getStringFromFile(const std::string& path, bool* ok) const {
    if (ok) *ok = false;
    std::string full = resolve(path);
    if (!isRegularFile(full)) return "";
    std::FILE* f = std::fopen(full.c_str(), "rb");
    if (!f) return "";
    std::string text;
    std::vector<char> buffer(64 * 1024);
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) text.append(buffer.data(), n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return "";
    if (ok) *ok = true;
    return text;
}

bool FileUtils::writeStringToFileAtomically(const std::string& data,
                                            const std::string& path) const {
    if (path.empty() || path.back() == '/') {
        log("cannot write file \"%s\": not a file path", path.c_str());
        return false;
    }
    // The temporary file sits in the same folder so the final rename never crosses file systems.
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmpl = dir + "." + base + ".tmp-XXXXXX";
    std::vector<char> tmp(tmpl.begin(), tmpl.end());
    tmp.push_back('\0');

    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        log("cannot write file %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // mkstemp makes the file private; give it the usual mode for a data file.
    ::fchmod(fd, 0644);
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.data(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.data());
        log("cannot write file %s: %s", path.c_str(), std::strerror(err));
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

}  // namespace engine
