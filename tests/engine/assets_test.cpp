// Asset files that cannot be used: a manifest the JSON reader cannot take, and pictures whose
// header is unreadable or names a size beyond the renderer's largest texture.
#include "engine/assets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/log.h"
#include "engine/texture_cache.h"
#include "engine_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string be32(unsigned v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// Just a PNG's signature and header chunk: all the size check reads.
std::string pngHeader(unsigned w, unsigned h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) +
           std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
}

// A JPEG's start, an application segment, then a baseline frame header.
std::string jpegHeader(unsigned w, unsigned h) {
    std::string app = std::string("\xFF\xE0\x00\x06JFIF", 8);
    std::string frame = std::string("\xFF\xC0\x00\x11\x08", 5) + static_cast<char>(h >> 8) +
                        static_cast<char>(h) + static_cast<char>(w >> 8) + static_cast<char>(w) +
                        std::string(12, '\x01');
    return std::string("\xFF\xD8", 2) + app + frame;
}

class AssetFiles : public engine_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root = fs::temp_directory_path() / ("tuppel-assets-" + std::to_string(::getpid()));
        fs::create_directories(root / "manifest");
        fs::create_directories(root / "img");
        sink = engine::addLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    void TearDown() override {
        engine::removeLogSink(sink);
        fs::remove_all(root);
        EngineTest::TearDown();
    }
    void write(const std::string& relative, const std::string& bytes) {
        std::ofstream(root / relative, std::ios::binary) << bytes;
    }
    int count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    fs::path root;
    std::vector<std::string> lines;
    int sink = 0;
};

TEST_F(AssetFiles, AManifestTooDeepOrBrokenIsLoggedAndSkipped) {
    // Deeper than the JSON reader's limit, which throws instead of reporting.
    write("manifest/a_deep.json",
          "{\"pictures\":" + std::string(1001, '[') + std::string(1001, ']') + "}");
    write("manifest/b_broken.json", "{\"pictures\": ");
    write("manifest/c_good.json", R"({"pictures": {"img/listed.png": [30, 40]}})");
    // Opened, a pipe would wait for a writer forever.
    ASSERT_EQ(::mkfifo((root / "manifest/d_pipe.json").c_str(), 0600), 0);
    engine::Assets::instance().setRoot(root.string());
    EXPECT_EQ(count("asset manifest unreadable: " + (root / "manifest/d_pipe.json").string()), 1);

    EXPECT_EQ(count("asset manifest unreadable: " + (root / "manifest/a_deep.json").string()), 1);
    EXPECT_EQ(count("asset manifest unreadable: " + (root / "manifest/b_broken.json").string()), 1);
    EXPECT_EQ(engine::Assets::instance().pictureSize("img/listed.png"), engine::Size(30, 40));
}

TEST_F(AssetFiles, APictureThatCannotBeShownStandsAsAMissingOneLoggedOnce) {
    write("manifest/sizes.json", R"({"pictures": {"img/huge.png": [64, 32]}})");
    write("img/fine.png", pngHeader(300, 200));
    write("img/photo.jpg", jpegHeader(640, 480));
    write("img/text.png", "not a picture at all");
    write("img/empty.png", "");
    write("img/zero.png", pngHeader(0, 10));
    write("img/huge.png", pngHeader(16384, 16384));
    engine::Assets::instance().setRoot(root.string());
    engine::Assets::instance().setLargestPicture(8192, 8192);
    engine::TextureCache* cache = director()->getTextureCache();

    const struct {
        const char* path;
        bool missing;
        engine::Size size;
        const char* line;  // logged once, or null
    } kCases[] = {
        {"img/fine.png", false, {300, 200}, nullptr},
        {"img/photo.jpg", false, {640, 480}, nullptr},
        {"img/text.png", true, {100, 100}, "picture unreadable: img/text.png"},
        {"img/empty.png", true, {100, 100}, "picture unreadable: img/empty.png"},
        {"img/zero.png", true, {100, 100}, "picture unreadable: img/zero.png"},
        // Refused from its header, before anything is decoded; it takes its manifest size.
        {"img/huge.png",
         true,
         {64, 32},
         "picture too large: img/huge.png (16384x16384; the largest is 8192x8192)"},
    };
    for (const auto& c : kCases) {
        for (int twice = 0; twice < 2; ++twice) {
            engine::Texture* t = cache->addImage(c.path);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->isMissing(), c.missing) << c.path;
            EXPECT_EQ(t->getContentSize(), c.size) << c.path;
            cache->removeAllTextures();
        }
        if (c.line) {
            EXPECT_EQ(count(c.line), 1) << c.path;
        }
    }
    EXPECT_EQ(lines.size(), 4u);

    // With no limit (the headless host has no renderer), the same file is shown.
    engine::Assets::instance().setLargestPicture(0, 0);
    EXPECT_FALSE(cache->addImage("img/huge.png")->isMissing());
}

// A PNG cut short, or with garbage after its header, cannot be decoded: both hosts log it from
// the chunk lengths alone, as the window does when decoding fails.
TEST_F(AssetFiles, APngCutShortMidChunkIsUnreadable) {
    const std::string head = pngHeader(40, 30);
    const std::string data = be32(10) + "IDAT" + std::string(10, '\x01') + be32(0);
    const std::string end = be32(0) + "IEND" + be32(0xAE426082);
    const struct {
        const char* name;
        std::string bytes;
        bool unreadable;
    } kCases[] = {
        {"whole", head + data + end, false},
        {"cut-in-data", head + data.substr(0, 12), true},
        {"cut-in-chunk-head", head + data.substr(0, 5), true},
        {"no-end-chunk", head + data, false},
        {"garbage-after-header", head + std::string(64, '\xAB'), true},
        {"length-past-the-end", head + be32(0x7fff0000) + "IDAT" + std::string(8, '\0'), true},
    };
    for (const auto& c : kCases) {
        write(std::string("img/") + c.name + ".png", c.bytes);
        engine::Size size;
        EXPECT_EQ(engine::Assets::instance().checkPicture(
                      (root / "img" / (std::string(c.name) + ".png")).string(), size),
                  c.unreadable ? engine::Assets::PictureCheck::Unreadable
                               : engine::Assets::PictureCheck::Usable)
            << c.name;
    }
}

}  // namespace
