#include "engine/assets.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

std::uint32_t be32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// A PNG's size from its first chunk, which must be the header chunk.
bool readPngSize(std::istream& in, Size& out) {
    unsigned char header[24];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (!std::equal(sig, sig + 8, header) || std::memcmp(header + 12, "IHDR", 4) != 0) return false;
    std::uint32_t w = be32(header + 16), h = be32(header + 20);
    if (w == 0 || h == 0 || w > 0x7fffffff || h > 0x7fffffff) return false;
    out = Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

// A JPEG's size from its first start-of-frame segment.
bool readJpegSize(std::istream& in, Size& out) {
    auto byte = [&in]() { return in.get(); };
    if (byte() != 0xFF || byte() != 0xD8) return false;
    for (int segments = 0; segments < 1000 && in; ++segments) {
        int c = byte();
        if (c != 0xFF) return false;
        while (c == 0xFF) c = byte();                         // fill bytes
        if (c < 0 || c == 0xD9 || c == 0xDA) return false;    // end of image or scan: no frame
        if (c == 0x01 || (c >= 0xD0 && c <= 0xD7)) continue;  // markers without a length
        int hi = byte(), lo = byte();
        if (hi < 0 || lo < 0) return false;
        int length = hi << 8 | lo;
        if (length < 2) return false;
        bool frame = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
        if (frame) {
            unsigned char f[5];
            if (length < 7 || !in.read(reinterpret_cast<char*>(f), 5)) return false;
            int h = f[1] << 8 | f[2], w = f[3] << 8 | f[4];
            if (w == 0 || h == 0) return false;
            out = Size(static_cast<float>(w), static_cast<float>(h));
            return true;
        }
        in.seekg(length - 2, std::ios::cur);
    }
    return false;
}

// Whether every chunk a PNG holds after its header is whole: a file cut short mid-chunk (or with
// garbage after the header) cannot be decoded. Chunk data is skipped, not read. A file that
// ends between two chunks passes, so a header alone still gives a picture its size.
bool pngChunksWhole(std::istream& in) {
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    std::streamoff at = 8 + 25;  // the signature, then the header chunk
    while (at < size) {
        unsigned char head[8];
        in.seekg(at);
        if (size - at < 8 || !in.read(reinterpret_cast<char*>(head), sizeof head)) return false;
        const std::uint32_t length = be32(head);
        for (int i = 4; i < 8; ++i)
            if ((head[i] | 0x20) < 'a' || (head[i] | 0x20) > 'z') return false;  // a chunk type
        if (length > 0x7fffffff || size - at < 12 + static_cast<std::streamoff>(length))
            return false;
        if (std::memcmp(head + 4, "IEND", 4) == 0) return true;
        at += 12 + static_cast<std::streamoff>(length);
    }
    return true;
}

bool readPictureSize(const std::string& file, Size& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    int first = in.peek();
    return first == 0x89 ? readPngSize(in, out) : first == 0xFF && readJpegSize(in, out);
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
    largestWidth_ = largestHeight_ = 0;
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
        // Opening a pipe would wait for a writer forever; a folder or a link to nothing reads
        // nothing. None of them is a manifest.
        if (!fs::is_regular_file(file, ec)) {
            log("asset manifest unreadable: %s", file.string().c_str());
            continue;
        }
        std::ifstream in(file);
        Json::CharReaderBuilder builder;
        Json::Value root;
        std::string errors;
        bool parsed = false;
        try {
            parsed = Json::parseFromStream(builder, in, &root, &errors);
        } catch (const std::exception&) {
            // The reader throws, rather than reports, a document nested deeper than its limit.
            parsed = false;
        }
        if (!parsed || !root.isObject()) {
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

Assets::PictureCheck Assets::checkPicture(const std::string& file, Size& size) const {
    if (!readPictureSize(file, size)) return PictureCheck::Unreadable;
    {
        std::ifstream in(file, std::ios::binary);
        if (in.peek() == 0x89 && !pngChunksWhole(in)) return PictureCheck::Unreadable;
    }
    if ((largestWidth_ > 0 && size.width > static_cast<float>(largestWidth_)) ||
        (largestHeight_ > 0 && size.height > static_cast<float>(largestHeight_)))
        return PictureCheck::TooLarge;
    return PictureCheck::Usable;
}

void Assets::setLargestPicture(int width, int height) {
    largestWidth_ = std::max(width, 0);
    largestHeight_ = std::max(height, 0);
}

void Assets::registerPictureSize(const std::string& path, const Size& size) {
    registered_[path] = size;
}

Size Assets::pictureSize(const std::string& path) const {
    auto it = registered_.find(path);
    if (it != registered_.end()) return it->second;
    std::string file = fullPath(path);
    Size size;
    if (!file.empty() && readPictureSize(file, size)) return size;
    return placeholderSize(path);
}

Size Assets::placeholderSize(const std::string& path) const {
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
