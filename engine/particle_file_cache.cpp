/*
 * Answers from a map keyed by full path; a miss parses the plist and stores the outcome, failure
 * included, before answering.
 */
#include "engine/particle_file_cache.h"

#include <pugixml.hpp>

#include "engine/file_utils.h"

namespace engine {

namespace {

bool readPlist(const std::string& fullPath, ParticleFileCache::Values& out) {
    // Refused by its size before a byte of it is read: a file's cost never grows with it.
    StoredFile file = readStoredFile(fullPath, ParticleFileCache::kLargestFile);
    if (file.state != StoredFile::State::Read) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(file.text.data(), file.text.size())) return false;
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return false;
    // Each value is the node right after its key: angle followed by a real of 90 gives
    // out["angle"] = "90". An element without text, such as true, gives an empty string; a
    // repeated key keeps its last value.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        if (!value) break;
        out[key.child_value()] = value.child_value();
    }
    return true;
}

}  // namespace

const ParticleFileCache::Values* ParticleFileCache::values(const std::string& fullPath) {
    auto it = files_.find(fullPath);
    if (it == files_.end()) {
        File file;
        file.readable = readPlist(fullPath, file.values);
        it = files_.emplace(fullPath, std::move(file)).first;
    }
    // Later insertions do not move map entries, so the pointer stays good while the cache lives.
    return it->second.readable ? &it->second.values : nullptr;
}

}  // namespace engine
