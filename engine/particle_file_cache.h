// ParticleFileCache: the particle files that particle systems are made from, each read once and
// kept, so that the systems a game makes again and again (a puff of wool at every snip of the
// scissors) share one read. A file that cannot be read, or is larger than any particle file
// needs to be, is remembered as unreadable and never read again.
#pragma once

#include <cstddef>
#include <map>
#include <string>

namespace engine {

class ParticleFileCache {
public:
    // A description's values by key: the top-level dictionary of an XML property list.
    using Values = std::map<std::string, std::string>;

    // The game's own files are some 3 kB, and one that carries its picture inside it a few hundred;
    // a larger one is refused before a byte of it is read, so no file costs more than this.
    static constexpr std::size_t kLargestFile = 1u << 20;

    // The values of the file at `fullPath`, read at the first call; null when it cannot be read,
    // is no property list or is larger than kLargestFile.
    const Values* values(const std::string& fullPath);

private:
    struct File {
        bool readable = false;
        Values values;
    };
    std::map<std::string, File> files_;
};

}  // namespace engine
