#include "engine/file_utils.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/printable.h"

namespace engine {

namespace {

// strerror may share one buffer between threads, and the writer thread reports errors too.
[[maybe_unused]] std::string fromStrerror(int result, const char* buffer) {
    return result == 0 ? buffer : "unknown error";
}
[[maybe_unused]] std::string fromStrerror(const char* result, const char*) {
    return result;
}
std::string errorText(int err) {
    char buffer[256] = "";
    return fromStrerror(::strerror_r(err, buffer, sizeof buffer), buffer);
}

std::string withSeparator(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// HOME first, as every desktop program does; without it, the user database. Never a shared
// folder such as /tmp, where another user could have planted the folder or a link to theirs.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0]) return home;
    std::vector<char> buffer(16 * 1024);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0])
        return found->pw_dir;
    return "";
}

std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
    if (xdg && xdg[0] == '/') return withSeparator(xdg) + "tuppels-barn/";
    std::string home = homeFolder();
    if (home.empty()) return "";
    return withSeparator(home) + ".local/share/tuppels-barn/";
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes a new folder entry durable, as every file write does for its own.
void syncFolder(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string parentOf(const std::string& path) {
    std::size_t slash = path.find_last_not_of('/');
    slash = slash == std::string::npos ? std::string::npos : path.rfind('/', slash);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// mkdir -p: each missing component is created in turn, and its parent synced so that the new
// folder survives a power cut along with the files later written in it. A new folder never lets
// other users write in it, whatever the umask: the data folder's check refuses such a folder, and
// the game must not make one it refuses on the next launch. On failure, `failed` is the folder
// that could not be made and `err` why.
bool makeDirectories(const std::string& dir, std::string& failed, int& err) {
    if (dir.empty() || isDirectory(dir)) return true;
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/') continue;
        std::string part = dir.substr(0, pos);
        if (::mkdir(part.c_str(), 0775) == 0) {
            syncFolder(parentOf(part));
        } else if (errno != EEXIST) {
            failed = part;
            err = errno;
            return false;
        }
    }
    return true;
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

bool writeAll(int fd, const char* p, std::size_t left) {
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

const char kTempMark[] = ".tmp-";
constexpr std::size_t kTempSuffix = 6;
const char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Opens a new temporary file "<dir>.<base>.tmp-XXXXXX". Unlike mkstemp's private 0600, it gets
// the mode the umask gives any new file, which the rename then hands on to the stored file.
int openTemporary(const std::string& dir, const std::string& base, std::string* name) {
    static std::atomic<unsigned long> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long seed = static_cast<unsigned long long>(
                                      std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                  (static_cast<unsigned long long>(::getpid()) << 32) ^
                                  (counter.fetch_add(1) * 7919u);
        std::string suffix;
        for (std::size_t i = 0; i < kTempSuffix; ++i) {
            suffix += kTempAlphabet[seed % (sizeof kTempAlphabet - 1)];
            seed /= sizeof kTempAlphabet - 1;
            seed ^= seed << 13;
        }
        *name = dir + "." + base + kTempMark + suffix;
        int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool isTemporaryOf(const std::string& entry, const std::string& name) {
    const std::string prefix = "." + name + kTempMark;
    if (entry.size() != prefix.size() + kTempSuffix || entry.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < entry.size(); ++i)
        if (!std::strchr(kTempAlphabet, entry[i])) return false;
    return true;
}

// A set-aside number as its decimal digits: any length, so that no name already there is too
// large to be counted and none is passed over.
bool lessNumber(const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

std::string plusOne(std::string digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}

// The numbers n of the entries "<prefix><n>" in `dir`, n as the game writes it: decimal, no sign,
// no leading zero. Every other entry is passed over.
std::vector<std::string> asideNumbersInUse(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> used;
    DIR* folder = ::opendir(dir.c_str());
    if (!folder) return used;
    while (dirent* entry = ::readdir(folder)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) != 0) continue;
        const char* digits = name + prefix.size();
        const std::size_t count = std::strlen(digits);
        if (count == 0 || digits[0] == '0' || std::strspn(digits, "0123456789") != count) continue;
        used.emplace_back(digits);
    }
    ::closedir(folder);
    return used;
}

// One past the highest number in use, so the newest set-aside file is always the last; when that
// name would be longer than `longest`, the lowest number free (one of 1 to used.size() + 1 always
// is).
std::string nextAsideNumber(const std::vector<std::string>& used, std::size_t longest) {
    if (used.empty()) return "1";
    std::string next = plusOne(*std::max_element(used.begin(), used.end(), lessNumber));
    if (next.size() <= longest) return next;
    std::vector<std::string> sorted = used;
    std::sort(sorted.begin(), sorted.end(), lessNumber);
    std::string lowest = "1";
    for (const std::string& n : sorted) {
        if (lessNumber(lowest, n)) break;
        if (n == lowest) lowest = plusOne(lowest);
    }
    return lowest;
}

// The longest entry name the folder takes.
std::size_t longestName(const std::string& dir) {
    const long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

std::mutex gHookMutex;
FileStepHook gHook;

int hookAnswer(const char* step, const std::string& path) {
    FileStepHook hook;
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        if (!gHook) return 0;
        hook = gHook;
    }
    return hook(step, path);
}

// Renames `from` to `to` unless `to` is there, atomically where the file system allows: false
// with errno EEXIST when it is taken, so that nothing is ever written over.
bool renameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
#endif
    // Without it: a second name for the file (which fails when `to` is taken), then the first goes.
    // linkat without flags names a link itself, not what it points to.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
        if (::unlink(from.c_str()) == 0) return true;
        const int err = errno;
        ::unlink(to.c_str());
        errno = err;
        return false;
    }
    // A folder cannot be linked. Renamed, it can replace only an empty folder that appeared
    // since this look, and never a file.
    struct stat st;
    if (errno != EPERM || ::lstat(from.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// The users and groups besides the owner and the owning group that the folder's access list lets
// write in it, in *writers as setfacl names entries ("u:1001", "g:100"); false with the reason in
// *why when the access list cannot be read. A named entry grants only what the access
// list's mask also grants. The layout is the kernel's documented one for this attribute: a 32-bit
// version, then 8-byte entries of a 16-bit tag, 16-bit permissions and a 32-bit id, all
// little-endian.
bool accessListWriters(const std::string& dir, const struct stat& st,
                       std::vector<std::string>* writers, std::string* why) {
#if defined(__linux__)
    std::vector<unsigned char> value(256);
    ssize_t size = -1;
    for (int attempt = 0; attempt < 4; ++attempt) {
        size = ::getxattr(dir.c_str(), "system.posix_acl_access", value.data(), value.size());
        if (size >= 0 || errno != ERANGE) break;
        const ssize_t needed = ::getxattr(dir.c_str(), "system.posix_acl_access", nullptr, 0);
        value.resize(needed > 0 ? static_cast<std::size_t>(needed) : value.size() * 2);
    }
    if (size < 0) {
        // No access list beyond the mode, or a file system without them.
        if (errno == ENODATA || errno == EOPNOTSUPP || errno == ENOSYS) return true;
        *why = errorText(errno);
        return false;
    }
    const auto at = [&](std::size_t offset, int bytes) {
        std::uint32_t n = 0;
        for (int i = bytes - 1; i >= 0; --i)
            n = n << 8 | value[offset + static_cast<std::size_t>(i)];
        return n;
    };
    const std::size_t length = static_cast<std::size_t>(size);
    constexpr std::size_t kHeader = sizeof(posix_acl_xattr_header);
    constexpr std::size_t kEntry = sizeof(posix_acl_xattr_entry);
    if (length < kHeader || (length - kHeader) % kEntry != 0 ||
        at(0, 4) != POSIX_ACL_XATTR_VERSION) {
        *why = "not in the form the system writes";
        return false;
    }
    std::uint32_t mask = ACL_READ | ACL_WRITE | ACL_EXECUTE;
    for (std::size_t offset = kHeader; offset < length; offset += kEntry)
        if (at(offset, 2) == ACL_MASK) mask = at(offset + 2, 2);
    for (std::size_t offset = kHeader; offset < length; offset += kEntry) {
        const std::uint32_t tag = at(offset, 2), perm = at(offset + 2, 2), id = at(offset + 4, 4);
        if (!(perm & mask & ACL_WRITE)) continue;
        // An entry naming the owner is never consulted for them; one naming the owning group
        // lets in no one its group bits could not.
        if (tag == ACL_USER && id != st.st_uid) writers->push_back("u:" + std::to_string(id));
        if (tag == ACL_GROUP && id != st.st_gid) writers->push_back("g:" + std::to_string(id));
    }
#else
    (void)dir, (void)st, (void)writers, (void)why;
#endif
    return true;
}

// Gives `path` the set-aside name "<path>.<tag>-<n>" through `place`, which must fail with errno
// EEXIST, never replace, when the name is taken.
std::string setAside(const std::string& path, const std::string& tag,
                     const std::function<bool(const std::string& aside)>& place,
                     std::string* error) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = parentOf(path);
    const std::string prefix =
        (slash == std::string::npos ? path : path.substr(slash + 1)) + "." + tag + "-";
    const std::size_t longest = longestName(dir);
    const std::size_t digits = longest > prefix.size() ? longest - prefix.size() : 0;
    std::string tried = "0";
    // Another process may take the chosen name between the scan and the placing: scan again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string n = nextAsideNumber(asideNumbersInUse(dir, prefix), digits);
        if (!lessNumber(tried, n)) n = plusOne(tried);
        tried = n;
        const std::string aside = path + "." + tag + "-" + n;
        const int injected = hookAnswer("aside", aside);
        errno = injected;
        if (!injected && place(aside)) {
            syncFolder(dir);
            return aside;
        }
        if (errno != EEXIST) {
            *error = errorText(errno);
            return "";
        }
    }
    *error = "no free name";
    return "";
}

// A copy of the regular file open as `in` (named `from`), written whole beside it and then given
// the name `to` unless that is taken (errno EEXIST).
bool copyNoReplace(int in, const std::string& from, const std::string& to) {
    const std::size_t slash = from.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : from.substr(0, slash + 1);
    std::string tmp;
    const int out = openTemporary(dir, from.substr(dir.size()), &tmp);
    if (out < 0) return false;
    std::vector<char> buffer(64 * 1024);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!writeAll(out, buffer.data(), static_cast<std::size_t>(n))) {
            ok = false;
            break;
        }
    }
    int err = errno;
    if (ok && ::fsync(out) != 0) {
        ok = false;
        err = errno;
    }
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && renameNoReplace(tmp, to)) return true;
    if (ok) err = errno;
    ::unlink(tmp.c_str());
    errno = err;
    return false;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

std::string defaultDataFolder() {
    return defaultWritablePath();
}

std::string FileUtils::getWritablePath() const {
    std::string dir = writable_.empty() ? defaultWritablePath() : writable_;
    std::string failed;
    int err = 0;
    if (!makeDirectories(dir, failed, err))
        log("cannot create folder %s: %s", failed.c_str(), errorText(err).c_str());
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
    std::string error;
    if (writeFileAtomically(data, path, &error)) return true;
    log("%s", error.c_str());
    return false;
}

bool writeFileAtomically(const std::string& data, const std::string& path, std::string* error) {
    if (path.empty() || path.back() == '/') {
        *error = "cannot write file \"" + path + "\": not a file path";
        return false;
    }
    // The temporary file sits in the same folder so the final rename never crosses file systems.
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string tmp;
    int fd = openTemporary(dir, base, &tmp);
    if (fd < 0) {
        *error = "cannot write file " + path + ": " + errorText(errno);
        return false;
    }
    bool ok = writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        if (const int injected = hookAnswer("replace", path)) {
            ok = false;
            err = injected;
        }
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        *error = "cannot write file " + path + ": " + errorText(err);
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    syncFolder(dir);
    return true;
}

StoredFile readStoredFile(const std::string& path, std::size_t maxBytes) {
    StoredFile file;
    struct stat st;
    // lstat: a link that points nowhere is there all the same, and not to be written over.
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return file;
        file.state = StoredFile::State::Unreadable;
        file.why = errorText(errno);
        return file;
    }
    file.state = StoredFile::State::Unreadable;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        file.why = S_ISLNK(st.st_mode) && errno == ENOENT ? "a link to nothing" : errorText(errno);
        return file;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        file.why = S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
        ::close(fd);
        return file;
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        file.state = StoredFile::State::TooLarge;
        file.why = std::to_string(static_cast<long long>(st.st_size)) + " bytes";
        ::close(fd);
        return file;
    }
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            file.why = errorText(errno);
            ::close(fd);
            file.text.clear();
            return file;
        }
        if (n == 0) break;
        file.text.append(buffer.data(), static_cast<std::size_t>(n));
        if (file.text.size() > maxBytes) {
            // It grew while being read.
            file.state = StoredFile::State::TooLarge;
            file.why = "more than " + std::to_string(maxBytes) + " bytes";
            file.text.clear();
            ::close(fd);
            return file;
        }
    }
    ::close(fd);
    file.state = StoredFile::State::Read;
    return file;
}

void setFileStepHook(FileStepHook hook) {
    std::lock_guard<std::mutex> lock(gHookMutex);
    gHook = std::move(hook);
}

std::string moveAside(const std::string& path, const std::string& tag, std::string* error) {
    return setAside(
        path, tag, [&](const std::string& aside) { return renameNoReplace(path, aside); }, error);
}

std::string keepAside(const std::string& path, const std::string& tag, std::string* error) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return moveAside(path, tag, error);
    const auto place = [&](const std::string& aside) {
        // linkat without flags names a link itself, not what it points to.
        const int injected = hookAnswer("link", aside);
        if (!injected && ::linkat(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), 0) == 0)
            return true;
        const int err = injected ? injected : errno;
        // No hard link on this file system, or none allowed to a file of another owner's.
        if (err != EPERM && err != EMLINK && err != EOPNOTSUPP && err != ENOSYS) {
            errno = err;
            return false;
        }
        const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat opened;
        if (in < 0 || ::fstat(in, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            if (in >= 0) ::close(in);
            // What cannot be read cannot be copied, nor did it give anything to lose: it is moved.
            return renameNoReplace(path, aside);
        }
        const bool copied = copyNoReplace(in, path, aside);
        const int copyErr = errno;
        ::close(in);
        errno = copyErr;
        return copied;
    };
    return setAside(path, tag, place, error);
}

std::vector<std::string> removeStaleTemporaries(const std::string& dir,
                                                const std::vector<std::string>& names) {
    std::vector<std::string> removed;
    DIR* folder = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!folder) return removed;
    const std::string prefix = withSeparator(dir);
    while (dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        bool ours = false;
        for (const std::string& stored : names) ours = ours || isTemporaryOf(name, stored);
        if (!ours) continue;
        struct stat st;
        const std::string full = prefix + name;
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0)
            removed.push_back(name);
    }
    ::closedir(folder);
    // The folder's own order differs from one file system to the next; the log's must not.
    std::sort(removed.begin(), removed.end());
    return removed;
}

std::string checkDataFolder(const std::string& dir) {
    if (dir.empty())
        return "no folder for the game's data: HOME is unset and the user database names no home "
               "folder (name one with --data)";
    // The same folder gives the same message, with or without its separator.
    std::string name = dir;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    // The folder is user text: it is cut short here, and escaped on its way to the terminal.
    const std::string shown = shortened(name);
    const std::string unusable = "the data folder " + shown + " is not usable: ";
    std::string failed;
    int err = 0;
    if (!makeDirectories(dir, failed, err))
        return unusable + "cannot create folder " + shortened(failed) + ": " + errorText(err);
    struct stat link, st;
    if (::lstat(name.c_str(), &link) != 0 || ::stat(name.c_str(), &st) != 0)
        return unusable + errorText(errno);
    if (!S_ISDIR(st.st_mode)) return unusable + "not a folder";
    // Another user's folder, or a link another user planted, could be read or swapped by them.
    const uid_t me = ::geteuid();
    const bool foreignLink = S_ISLNK(link.st_mode) && link.st_uid != me;
    if (st.st_uid != me || foreignLink)
        return unusable + "it belongs to another user (uid " +
               std::to_string(foreignLink ? link.st_uid : st.st_uid) +
               "), not to the user running the game (uid " + std::to_string(me) + ")";
    // Any other user could plant or swap the stored files in it; the sticky bit only keeps them
    // from removing ours once made. Sharing with a group is the user's own choice.
    if (st.st_mode & S_IWOTH)
        return unusable + "other users can write to it (mend it with chmod o-w " + shown + ")";
    // The group bits then show the access list's mask, and the owning group may write as before.
    std::vector<std::string> writers;
    std::string why;
    if (!accessListWriters(name, st, &writers, &why))
        return unusable + "cannot read its access list: " + why;
    if (!writers.empty()) {
        std::string who, spec;
        for (const std::string& entry : writers) {
            who += std::string(who.empty() ? "" : ", ") + (entry[0] == 'u' ? "user " : "group ") +
                   entry.substr(2);
            spec += (spec.empty() ? "" : ",") + entry;
        }
        return unusable + "its access list lets others write to it (" + who +
               "; mend it with setfacl -x " + spec + " " + shown + ")";
    }
    return "";
}

}  // namespace engine
