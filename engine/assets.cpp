#include "engine/assets.h"

#include <filesystem>
#include <fstream>

#include "engine/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {
const Json::Value& nullValue() {
    static const Json::Value v;
    return v;
}

bool readPngSize(const std::string& file, Size& out) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    for (int i = 0; i < 8; ++i)
        if (header[i] != sig[i]) return false;
    auto be32 = [&](int at) {
        return (static_cast<unsigned>(header[at]) << 24) | (header[at + 1] << 16) |
               (header[at + 2] << 8) | header[at + 3];
    };
    out = Size(static_cast<float>(be32(16)), static_cast<float>(be32(20)));
    return true;
}

void mergeInto(Json::Value& dst, const Json::Value& src) {
    if (!src.isObject()) return;
    for (const auto& key : src.getMemberNames()) {
        const Json::Value& v = src[key];
        if (v.isObject() && dst.isMember(key) && dst[key].isObject())
            mergeInto(dst[key], v);
        else
            dst[key] = v;
    }
}
}  // namespace

Assets& Assets::instance() {
    static Assets assets;
    return assets;
}

Assets::Assets() {
    reset();
}

void Assets::reset() {
    root_.clear();
    registered_.clear();
    manifest_ = Json::Value(Json::objectValue);
    loadManifest(std::string(TUPPEL_SOURCE_ASSETS) + "/manifest");
}

void Assets::setRoot(const std::string& dir) {
    root_ = dir;
    if (!dir.empty() && fs::is_directory(fs::path(dir) / "manifest"))
        loadManifest(dir + "/manifest");
}

std::string Assets::fullPath(const std::string& relative) const {
    if (relative.empty()) return "";
    std::error_code ec;
    // The asset folder first; then the few files the game ships itself (such as its particles).
    for (const std::string& dir : {root_, std::string(TUPPEL_SOURCE_ASSETS)}) {
        if (dir.empty()) continue;
        fs::path p = fs::path(dir) / relative;
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return "";
}

void Assets::loadManifest(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file);
        Json::CharReaderBuilder builder;
        Json::Value root;
        std::string errors;
        if (!Json::parseFromStream(builder, in, &root, &errors) || !root.isObject()) {
            log("asset manifest unreadable: %s", file.string().c_str());
            continue;
        }
        mergeInto(manifest_, root);
    }
}

const Json::Value& Assets::section(const std::string& name) const {
    const Json::Value* v = manifest_.find(name.data(), name.data() + name.size());
    return v ? *v : nullValue();
}

bool Assets::isKnownPicture(const std::string& path) const {
    if (registered_.count(path) || exists(path)) return true;
    const Json::Value& pictures = section("pictures");
    return pictures.isObject() && pictures.isMember(path);
}

void Assets::registerPictureSize(const std::string& path, const Size& size) {
    registered_[path] = size;
}

Size Assets::pictureSize(const std::string& path) const {
    auto it = registered_.find(path);
    if (it != registered_.end()) return it->second;
    std::string file = fullPath(path);
    Size size;
    if (!file.empty() && readPngSize(file, size)) return size;
    const Json::Value& pictures = section("pictures");
    if (pictures.isObject()) {
        const Json::Value* v = pictures.find(path.data(), path.data() + path.size());
        if (v && v->isArray() && v->size() == 2 && (*v)[0].isNumeric() && (*v)[1].isNumeric())
            return Size((*v)[0].asFloat(), (*v)[1].asFloat());
    }
    // Defaults by kind, so an unlisted picture still has a sensible, tappable size.
    std::string name = fs::path(path).filename().string();
    if (name.find("bg") != std::string::npos || name.find("back") != std::string::npos)
        return {1024, 768};
    if (name.find("blank") != std::string::npos) return {1, 1};
    return {100, 100};
}

}  // namespace engine
