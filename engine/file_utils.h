// FileUtils: the writable folder and whole-file reads and atomic whole-file writes.
#pragma once

#include <string>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();
    // The folder the game may write to, ending with its separator. Desktop default:
    // $XDG_DATA_HOME/tuppels-barn/ (or ~/.local/share/tuppels-barn/). Created on demand.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

    bool isFileExist(const std::string& path) const;
    // The whole file, or "" (with *ok false) when it cannot be read.
    std::string getStringFromFile(const std::string& path, bool* ok = nullptr) const;
    // Writes a temporary file beside `path`, checks every write and the close, then renames it
    // over `path`. On any failure the old file is left as it was and false is returned.
    bool writeStringToFileAtomically(const std::string& data, const std::string& path) const;

private:
    FileUtils() = default;
    std::string writable_;
};

}  // namespace engine
