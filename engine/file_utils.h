// FileUtils: the writable folder and whole-file reads and atomic whole-file writes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();
    // The folder the game may write to, ending with its separator. Desktop default:
    // $XDG_DATA_HOME/tuppels-barn/ (or <home>/.local/share/tuppels-barn/, the home folder taken
    // from HOME or else from the user database). Created on demand. "" when no home is known.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

    bool isFileExist(const std::string& path) const;
    // The whole file, or "" (with *ok false) when it cannot be read.
    std::string getStringFromFile(const std::string& path, bool* ok = nullptr) const;
    // Writes a temporary file beside `path`, checks every write and the close, then renames it
    // over `path`. On any failure the old file is left as it was, the failure is logged and false
    // is returned.
    bool writeStringToFileAtomically(const std::string& data, const std::string& path) const;

private:
    FileUtils() = default;
    std::string writable_;
};

// The folder getWritablePath gives when none was set, without creating it.
std::string defaultDataFolder();

// The same atomic write, safe to call from any thread: it logs nothing and puts the line that
// says what failed in *error.
bool writeFileAtomically(const std::string& data, const std::string& path, std::string* error);

// One stored file read whole, telling a missing file from one that is there but cannot be read
// (no permission, a link to nothing, a folder in its place) or is larger than `maxBytes`.
struct StoredFile {
    enum class State { Missing, Read, Unreadable, TooLarge };
    State state = State::Missing;
    std::string text;
    std::string why;  // for Unreadable and TooLarge
};
StoredFile readStoredFile(const std::string& path, std::size_t maxBytes);

// Renames `path` to "<path>.<tag>-<n>", n one past the highest number such names in its folder
// use (from 1), and returns that name, or "" with the reason in *error when it cannot be moved.
// Whatever has the name already is never replaced, even when another process takes it at the
// same moment.
std::string moveAside(const std::string& path, const std::string& tag, std::string* error);

// Removes the temporary files an interrupted atomic write of these names left in `dir`
// (".<name>.tmp-XXXXXX"); returns the names removed.
std::vector<std::string> removeStaleTemporaries(const std::string& dir,
                                                const std::vector<std::string>& names);

// Why `dir` cannot hold the game's data, or "" when it can: it is created when missing, and must
// then be a folder owned by the user running the game that no other user can write in (a group
// may). Both hosts refuse to start on an answer, which names the folder cut as shortened() cuts
// it; the terminal sink escapes it.
std::string checkDataFolder(const std::string& dir);

}  // namespace engine
