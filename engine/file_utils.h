// FileUtils: the writable folder and whole-file reads and atomic whole-file writes.
#pragma once

#include <cstddef>
#include <functional>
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

// Renames `path` to "<path>.<tag>-<n>" and returns that name, or "" with the reason in *error when
// it cannot be moved. n is one past the highest number such names in its folder use (from 1),
// however many digits it has; only where that name would be longer than the folder takes is it
// the lowest number free instead. A number counts as written in decimal without a sign or a
// leading zero, as these names are made. Whatever has the name already is never replaced, even
// when another process takes it at the same moment.
std::string moveAside(const std::string& path, const std::string& tag, std::string* error);

// Gives what stands at `path` a second name, numbered as moveAside does, and leaves it in place,
// so that an atomic write can then replace `path` with never a moment when neither the old file
// nor the new one stands there: a hard link, or where none can be made, a copy of a regular file
// made whole under a temporary name first. What can be neither linked nor read, so that nothing
// was read from it to lose, is moved aside instead, and so is a folder, which no written file
// could replace. Returns the new name, or "" with the reason in *error.
std::string keepAside(const std::string& path, const std::string& tag, std::string* error);

// For tests: called at the steps where a crash, a full disk or another process could come between
// a stored file and its replacement. "aside" once a set-aside name is chosen and before anything
// takes it; "link" before keepAside's hard link; "replace" once a new file is written whole and
// before it is renamed over its path (on the writer thread too). The path is the set-aside name
// or the stored file's; a non-zero answer is an errno that the step then fails with, as though
// the system had given it. Unset, nothing is called.
using FileStepHook = std::function<int(const std::string& step, const std::string& path)>;
void setFileStepHook(FileStepHook hook);

// Removes the temporary files an interrupted atomic write of these names left in `dir`
// (".<name>.tmp-XXXXXX"); returns the names removed.
std::vector<std::string> removeStaleTemporaries(const std::string& dir,
                                                const std::vector<std::string>& names);

// Why `dir` cannot hold the game's data, or "" when it can: it is created when missing, and must
// then be a folder owned by the user running the game that no other user can write in, by its
// mode or by its access list (its owning group may). Both hosts refuse to start on an answer,
// which names the folder cut as shortened() cuts it (the terminal sink escapes it) and the command
// that mends it.
std::string checkDataFolder(const std::string& dir);

}  // namespace engine
