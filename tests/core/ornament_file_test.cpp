// The ornament file "obj_json": created empty at the first launch, read back whole at the next,
// rewritten after every added ornament by atomic replace, and never a reason to stop the game,
// whatever it holds.
#include <gtest/gtest.h>
#include <json/json.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Management.h"
#include "engine/file_utils.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;

// Compared byte for byte with the file, so the indentation, the spaces round the colons, the order
// of the keys and the final line break all count.
const char* const kEmptyFile =
    "{\n"
    "   \"_idx\" : null,\n"
    "   \"_ptx\" : null,\n"
    "   \"_pty\" : null,\n"
    "   \"_rotate\" : null,\n"
    "   \"_scale\" : null\n"
    "}\n";

// Fetches the list through the singleton at every call, so a test that relaunches the game looks
// at the list as it is then and holds no old reference.
std::vector<_getObjData>& ornaments() {
    return Management::sharedManagement()->objDataList;
}

// Adds the slash only when the folder's path lacks one, as the result is compared with paths in
// the log. The path must not be empty, because back() needs at least one character.
std::string pathOf(const GameHarness& h) {
    std::string dir = h.dataDir();
    if (dir.back() != '/') dir += '/';
    return dir + "obj_json";
}

// The scale is compared exactly and not within a tolerance, so a value such as 0.3f has to survive
// being written as text and read again unchanged.
void expectSame(const _getObjData& a, const _getObjData& b) {
    EXPECT_EQ(a.ptx, b.ptx);
    EXPECT_EQ(a.pty, b.pty);
    EXPECT_EQ(a.rotate, b.rotate);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.idx, b.idx);
}

TEST(Ornament, FirstLaunchWritesAnObjectOfFiveNulls) {
    GameHarness h;
    h.launch();
    EXPECT_TRUE(ornaments().empty());
    ASSERT_TRUE(h.fileExists("obj_json"));
    EXPECT_EQ(h.readFile("obj_json"), kEmptyFile);
    EXPECT_EQ(Management::sharedManagement()->getFilePathObj(), pathOf(h));

    int notExist = h.logIndex("Management::inituserData getFilePathChar Not Exist");
    int start = h.logIndex("Management::saveObjData ------- S T A R T  ----------");
    int text = h.logIndex(std::string("write clean data : \n ") + kEmptyFile);
    int success = h.logIndex("write file success: " + pathOf(h));
    int end = h.logIndex("Management::saveObjData ------- E N D  ----------");
    // Once this index is known not to be negative, the strict chain below makes each later index
    // larger still. That proves the lines are present as well as in order.
    ASSERT_GE(notExist, 0);
    EXPECT_LT(notExist, start);
    EXPECT_LT(start, text);
    EXPECT_LT(text, success);
    EXPECT_LT(success, end);
    EXPECT_FALSE(h.logged("Management::readCharData ------- S T A R T  ----------"));
}

TEST(Ornament, AddedOrnamentsReadBackFieldForFieldInOrder) {
    GameHarness h;
    h.launch();
    // The values stand in the order x, y, rotation, scale, index. Negative coordinates and
    // rotations are included so that their signs are tested on the way to the file and back.
    const _getObjData first{120, -35, 15, 0.3f, 2};
    const _getObjData second{-40, 260, -20, 0.45f, 3};
    // The launch has already logged a save. Without clearing the records, the search below would
    // find that earlier save instead of the one addObjData starts.
    h.clearRecords();
    Management::sharedManagement()->addObjData(first);
    EXPECT_LT(h.logIndex("Management::addObjData"),
              h.logIndex("Management::saveObjData ------- S T A R T  ----------"));
    Management::sharedManagement()->addObjData(second);

    // The file on disk holds every ornament of the list, the new one last.
    Json::Value root;
    ASSERT_TRUE(Json::Reader().parse(h.readFile("obj_json"), root));
    Json::Value idx(Json::arrayValue);
    idx.append(2);
    idx.append(3);
    // The file keeps one array per field, not one object per ornament, so position i in all five
    // arrays together describes ornament i. Here position 1 holds index 3 and x = -40.
    EXPECT_EQ(root["_idx"], idx) << root;
    EXPECT_EQ(root["_ptx"][1].asInt(), -40);
    EXPECT_TRUE(root["_scale"][0].isDouble());
    EXPECT_NE(h.readFile("obj_json").find("\"_idx\" : [ 2, 3 ]"), std::string::npos);

    h.relaunch();
    EXPECT_TRUE(h.logged("Management::inituserData getFilePathChar Exist"));
    EXPECT_LT(h.logIndex("Management::readCharData ------- S T A R T  ----------"),
              h.logIndex("Management::readObjData ------- E N D  ----------"));
    EXPECT_FALSE(h.logged("json parse open failed"));
    // An assertion rather than an expectation, because the lines below index into the list and
    // must not run on a shorter one.
    ASSERT_EQ(ornaments().size(), 2u);
    expectSame(ornaments()[0], first);
    expectSame(ornaments()[1], second);
}

TEST(Ornament, ShorterArraysReadAsZero) {
    GameHarness h;
    h.writeFile("obj_json",
                R"({"_idx": [1, 2, 3], "_rotate": [10, 20], "_scale": [0.5, 0.5, 0.5],
                    "_ptx": [1, 2, 3], "_pty": [4, 5, 6]})");
    h.launch();
    // The length of "_idx" sets the number of ornaments. With three indices and two rotations, the
    // third ornament reads rotation 0 and keeps its other fields, and the second still reads 20.
    ASSERT_EQ(ornaments().size(), 3u);
    EXPECT_EQ(ornaments()[2].rotate, 0);
    EXPECT_EQ(ornaments()[2].idx, 3);
    EXPECT_EQ(ornaments()[2].pty, 6);
    EXPECT_EQ(ornaments()[1].rotate, 20);
}

TEST(Ornament, FileThatIsNotJsonIsReplacedByTheNextOrnament) {
    GameHarness h;
    h.writeFile("obj_json", "this is not json at all");
    h.launch();
    EXPECT_TRUE(h.logged("json parse open failed"));
    EXPECT_TRUE(ornaments().empty());
    // Adding an ornament writes the whole list, so one call is enough to put a readable file in
    // place of the text.
    Management::sharedManagement()->addObjData({5, 6, 7, 1.0f, 1});

    h.relaunch();
    EXPECT_FALSE(h.logged("json parse open failed"));
    ASSERT_EQ(ornaments().size(), 1u);
    expectSame(ornaments()[0], {5, 6, 7, 1.0f, 1});
}

// Answers the file steps for its lifetime.
class StepHook {
public:
    explicit StepHook(engine::FileStepHook hook) { engine::setFileStepHook(std::move(hook)); }
    ~StepHook() { engine::setFileStepHook(nullptr); }
    StepHook(const StepHook&) = delete;
    StepHook& operator=(const StepHook&) = delete;
};

// parseFails tells whether the parse error is expected in the log. It can be false for a file that
// is still set aside: one that parses but holds something that would be lost when the list is
// written back.
struct DamagedCase {
    const char* name;
    std::string content;
    bool parseFails;
    std::size_t kept;  // ornaments read from it
};

// What the child won may still be in a file the game cannot read: it is kept under a new name
// before the next ornament writes a new file in its place.
TEST(Ornament, FileThatCannotBeReadWholeIsSetAsideBeforeTheNextOrnament) {
    // The rows that parse show what counts as a loss: a member of the wrong kind, an entry that is
    // not a number, values beyond the last ornament, an unknown member. "two" still counts as an
    // ornament, so that row keeps 2. The last row is more than 33 MiB of valid JSON and must be
    // refused as a parse failure.
    const DamagedCase cases[] = {
        {"NotJson", "this is not json at all", true, 0},
        {"Truncated", R"({"_idx": [1, 2)", true, 0},
        {"ArrayAtTheTop", "[1, 2]", true, 0},
        {"MemberNotAnArray", R"({"_idx": 5, "_ptx": [1]})", false, 0},
        {"EntryNotANumber", R"({"_idx": [1, "two"]})", false, 2},
        {"EntriesPastTheLastOrnament", R"({"_idx": [1], "_ptx": [10, 20, 30]})", false, 1},
        {"MemberTheGameNeverWrites", R"({"_idx": [1], "_names": ["Mia"]})", false, 1},
        {"FarTooLarge", R"({"_idx": [1], "_note": ")" + std::string(33u << 20, 'x') + "\"}", true,
         0},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        h.writeFile("obj_json", c.content);
        h.launch();
        EXPECT_EQ(h.logged("json parse open failed"), c.parseFails);
        // Reading alone must change nothing: the damaged file stays as it was until the next
        // ornament is saved.
        EXPECT_EQ(h.readFile("obj_json"), c.content);
        Management::sharedManagement()->addObjData({5, 6, 7, 1.0f, 1});
        EXPECT_TRUE(h.logged("write file success: " + pathOf(h)));
        EXPECT_TRUE(h.logged("Management::saveObjData moved " + pathOf(h) + " to " + pathOf(h) +
                             ".corrupt-1"));
        EXPECT_EQ(h.readFile("obj_json.corrupt-1"), c.content);

        // Set aside once: the file written since is the game's own.
        Management::sharedManagement()->addObjData({8, 9, 10, 1.0f, 2});
        // The first save replaced the damaged file with a good one, so a second save must not set
        // that good file aside as well.
        EXPECT_FALSE(h.fileExists("obj_json.corrupt-2"));
        h.relaunch();
        EXPECT_FALSE(h.logged("json parse open failed"));
        // Two ornaments were added to those read from the damaged file, so "EntryNotANumber" ends
        // with 2 + 2 = 4 and the rows that keep none end with 2.
        ASSERT_EQ(ornaments().size(), c.kept + 2);
        EXPECT_EQ(ornaments().back().idx, 2);
    }
}

// However many were set aside before, the damaged file is kept past the highest of them, the
// ornament is saved, and the earlier ones are left as they were.
TEST(Ornament, DamagedFileIsSetAsidePastTheHighestNumberInUse) {
    struct Case {
        const char* name;
        int from, to;  // "obj_json.corrupt-<n>" present for these n
        int expected;
    };
    const Case cases[] = {{"OneToAThousand", 1, 1000, 1001}, {"AfterAGap", 7, 7, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        for (int n = c.from; n <= c.to; ++n)
            h.writeFile("obj_json.corrupt-" + std::to_string(n), "old " + std::to_string(n));
        h.writeFile("obj_json", "this is not json at all");
        h.launch();
        Management::sharedManagement()->addObjData({5, 6, 7, 1.0f, 1});
        const std::string suffix = ".corrupt-" + std::to_string(c.expected);
        EXPECT_TRUE(
            h.logged("Management::saveObjData moved " + pathOf(h) + " to " + pathOf(h) + suffix));
        EXPECT_EQ(h.readFile("obj_json" + suffix), "this is not json at all");
        EXPECT_TRUE(h.logged("write file success: " + pathOf(h)));
        for (int n = c.from; n <= c.to; ++n)
            ASSERT_EQ(h.readFile("obj_json.corrupt-" + std::to_string(n)),
                      "old " + std::to_string(n));
        h.relaunch();
        ASSERT_EQ(ornaments().size(), 1u);
        EXPECT_EQ(ornaments()[0].idx, 1);
    }
}

// Not a file the game can read, yet it is there: it is set aside like a damaged one, never
// written over at launch as though there were no file.
TEST(Ornament, SomethingElseInTheFilesPlaceIsSetAsideBeforeTheNextOrnament) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        fs::file_type type;
    };
    const Case cases[] = {
        {"LinkToNothing", [](const std::string& p) { fs::create_symlink("/nonexistent/obj", p); },
         fs::file_type::symlink},
        {"Pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         fs::file_type::fifo},
        {"Folder", [](const std::string& p) { fs::create_directory(p); }, fs::file_type::directory},
    };
    // Also where no hard link can be made, and nothing that cannot be read can be copied.
    for (const int linkError : {0, EPERM}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (linkError ? " without hard links" : ""));
            GameHarness h;
            c.make(pathOf(h));
            h.launch();
            EXPECT_TRUE(h.logged("Management::inituserData getFilePathChar Exist"));
            EXPECT_EQ(fs::symlink_status(pathOf(h)).type(), c.type);
            {
                StepHook hook([&](const std::string& step, const std::string&) {
                    return step == "link" ? linkError : 0;
                });
                Management::sharedManagement()->addObjData({5, 6, 7, 1.0f, 1});
            }
            EXPECT_EQ(fs::symlink_status(pathOf(h) + ".corrupt-1").type(), c.type);
            h.relaunch();
            ASSERT_EQ(ornaments().size(), 1u);
            EXPECT_EQ(ornaments()[0].idx, 1);
        }
    }
}

TEST(Ornament, ByteOrderMarkIsNoPartOfTheFile) {
    GameHarness h;
    h.writeFile("obj_json",
                "\xEF\xBB\xBF"
                R"({"_idx": [2, 3], "_ptx": [10, 20], "_pty": [1, 2],
                                  "_rotate": [0, 5], "_scale": [0.5, 0.25]})");
    h.launch();
    EXPECT_FALSE(h.logged("json parse open failed"));
    ASSERT_EQ(ornaments().size(), 2u);
    // Each value is the second entry of its array, which shows that the mark in front did not
    // disturb the parse.
    expectSame(ornaments()[1], {20, 2, 5, 0.25f, 3});
    Management::sharedManagement()->addObjData({5, 6, 7, 1.0f, 1});
    // A leading mark does not make the file damaged, so the save writes over it without setting it
    // aside.
    EXPECT_FALSE(h.fileExists("obj_json.corrupt-1"));
}

struct ShapeCase {
    const char* name;
    const char* content;
    bool parseFails;
    std::vector<_getObjData> expected;
};

// GoogleTest calls this to show a parameter, so a failing case is reported by its name instead of
// by a dump of its contents.
void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name;
}

// Deeper than the JSON reader's stack limit, which it meets by throwing instead of failing.
const std::string kDeepNesting =
    R"({"_idx": )" + std::string(5000, '[') + std::string(5000, ']') + "}";

// Must stay below kDeepNesting: one row takes that string's c_str() while the table is being
// initialised, and within a file such objects are initialised in the order they are defined. In
// the last row fractions are cut towards zero, 2.7 to 2 and -2.5 to -2, while values too large for
// their field become 0.
const ShapeCase kShapes[] = {
    {"Empty", "", true, {}},
    {"NestedTooDeep", kDeepNesting.c_str(), true, {}},
    {"Truncated", R"({"_idx": [1, 2)", true, {}},
    {"ArrayAtTheTop", "[1, 2]", true, {}},
    {"NullDocument", "null", true, {}},
    {"NumberDocument", "42", true, {}},
    {"StringDocument", R"("obj")", true, {}},
    {"EmptyObject", "{}", false, {}},
    {"MemberNotAnArray", R"({"_idx": 5, "_ptx": [1]})", false, {}},
    {"MemberIsAnObject", R"({"_idx": {"0": 1}})", false, {}},
    {"EntriesThatAreNotNumbers",
     R"({"_idx": [1, "two", true, null, {"a": 1}, [3]]})",
     false,
     {{0, 0, 0, 0, 1},
      {0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0}}},
    {"OtherMembersOfTheWrongKind",
     R"({"_idx": [4], "_rotate": "x", "_scale": {"a": 1}, "_ptx": ["5"], "_pty": [false]})",
     false,
     {{0, 0, 0, 0, 4}}},
    {"NumbersOutOfRange",
     R"({"_idx": [2.7], "_rotate": [4294967296], "_scale": [1e300], "_ptx": [-1e20],
         "_pty": [-2.5]})",
     false,
     {{0, -2, 0, 0, 2}}},
};

class OrnamentShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(OrnamentShapes, ReadWithoutThrowingAndThePlayGoesOn) {
    const ShapeCase& c = GetParam();
    GameHarness h;
    h.writeFile("obj_json", c.content);
    h.launch();
    EXPECT_TRUE(h.logged("Management::inituserData getFilePathChar Exist"));
    EXPECT_EQ(h.logged("json parse open failed"), c.parseFails);
    EXPECT_TRUE(h.logged("Management::readObjData ------- E N D  ----------"));
    // Each entry of "_idx" makes an ornament whatever its type, so the row with six mixed entries
    // expects six, the last five all zero. The assertion guards the indexing in the loop.
    ASSERT_EQ(ornaments().size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE(i);
        expectSame(ornaments()[i], c.expected[i]);
    }
    // Runs the game for another second, so that trouble which only shows after the launch would be
    // noticed too.
    h.advance(1.0);
    EXPECT_TRUE(h.loopRunning());
}

// The name of each row becomes part of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ornament, OrnamentShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& param) { return std::string(param.param.name); });

// Makes every write to a regular file fail past a few bytes, even for root, for its lifetime.
class FileSizeLimit {
public:
    // The signal is ignored before the limit is lowered, since by default a write past the limit
    // ends the process; when ignored, the write fails with an error instead. Only the soft limit
    // changes, so it can be raised again without special rights.
    explicit FileSizeLimit(rlim_t bytes) {
        ok_ = getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ok_ = ok_ && setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Restores the limit first and the signal handler second, so that the signal is still ignored
    // for as long as the low limit holds.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the limit and the handler a second time, perhaps while another limit is
    // in force.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // False when the limit could not be read or set; the test then skips, because its write would
    // simply succeed.
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST(Ornament, FailedWriteKeepsThePreviousFileAndTheList) {
    GameHarness h;
    h.launch();
    Management* m = Management::sharedManagement();
    m->addObjData({1, 2, 3, 0.5f, 1});
    const std::string before = h.readFile("obj_json");
    // Removes the success and end lines of the first save, which would otherwise make the checks
    // for their absence fail.
    h.clearRecords();
    {
        // Sixteen bytes is less than any ornament file needs, as the five keys alone take more.
        // The inner block lifts the limit before the checks, so that it cannot disturb what the
        // test itself writes.
        FileSizeLimit limit(16);
        if (!limit.ok()) GTEST_SKIP() << "cannot limit the file size here";
        m->addObjData({4, 5, 6, 0.7f, 2});
    }
    EXPECT_TRUE(h.logged("can not create file " + pathOf(h)));
    EXPECT_FALSE(h.logged("write file success: " + pathOf(h)));
    EXPECT_FALSE(h.logged("Management::saveObjData ------- E N D  ----------"));
    EXPECT_EQ(h.readFile("obj_json"), before);
    // The list runs ahead of the file here: it holds two ornaments while the file still holds one.
    // The next save writes the entire list, which is why the relaunch below finds all three.
    EXPECT_EQ(m->objDataList.size(), 2u);
    // No half-written temporary file is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(h.dataDir()))
        EXPECT_EQ(entry.path().filename().string().find("obj_json.tmp"), std::string::npos)
            << entry.path();

    // The next successful write brings the file up to the list again.
    m->addObjData({7, 8, 9, 0.9f, 3});
    h.relaunch();
    ASSERT_EQ(ornaments().size(), 3u);
    EXPECT_EQ(ornaments()[1].idx, 2);
    EXPECT_EQ(ornaments()[2].idx, 3);
}

// A file of a shape the game does not expect still gave the tree its ornaments. The save that
// sets it aside may fail, or the game may die, between the set-aside and the new file: the old
// file stands in its place all the while, and the next launch finds its ornaments.
TEST(Ornament, FailedSaveAfterTheSetAsideKeepsTheOrnamentsOfTheOldFile) {
    const DamagedCase shapes[] = {
        {"EntryNotANumber", R"({"_idx": [1, "two"]})", false, 2},
        {"EntriesPastTheLastOrnament", R"({"_idx": [4], "_ptx": [10, 20, 30]})", false, 1},
        {"MemberTheGameNeverWrites", R"({"_idx": [3], "_names": ["Mia"]})", false, 1},
    };
    enum class Fault { FullDisk, FileSizeLimit };
    const struct {
        const char* name;
        Fault fault;
        int linkError;  // the hard link fails so, and a copy is kept instead
    } faults[] = {
        {"FullDisk", Fault::FullDisk, 0},
        {"FileSizeLimit", Fault::FileSizeLimit, 0},
        {"FullDiskWithoutHardLinks", Fault::FullDisk, EPERM},
    };
    for (const auto& f : faults) {
        for (const DamagedCase& c : shapes) {
            SCOPED_TRACE(std::string(f.name) + " " + c.name);
            GameHarness h;
            h.writeFile("obj_json", c.content);
            h.launch();
            ASSERT_EQ(ornaments().size(), c.kept);
            const _getObjData first = ornaments()[0];
            std::vector<std::string> atReplace;
            {
                StepHook hook([&](const std::string& step, const std::string& path) {
                    if (path.compare(0, pathOf(h).size(), pathOf(h)) != 0) return 0;
                    if (step == "link") return f.linkError;
                    if (step != "replace") return 0;
                    // Where a crash would leave the folder.
                    atReplace.push_back(h.readFile("obj_json"));
                    return f.fault == Fault::FullDisk ? ENOSPC : 0;
                });
                FileSizeLimit limit(f.fault == Fault::FileSizeLimit ? 16 : RLIM_INFINITY);
                if (!limit.ok()) GTEST_SKIP() << "cannot limit the file size here";
                Management::sharedManagement()->addObjData({5, 6, 7, 1.0f, 9});
            }
            EXPECT_TRUE(h.logged("can not create file " + pathOf(h)));
            EXPECT_FALSE(h.logged("write file success: " + pathOf(h)));
            EXPECT_EQ(atReplace,
                      std::vector<std::string>(f.fault == Fault::FullDisk ? 1 : 0, c.content));
            EXPECT_EQ(h.readFile("obj_json"), c.content);
            EXPECT_EQ(h.readFile("obj_json.corrupt-1"), c.content);
            EXPECT_EQ(std::filesystem::hard_link_count(pathOf(h)), f.linkError ? 1u : 2u);

            h.relaunch();
            ASSERT_EQ(ornaments().size(), c.kept);
            expectSame(ornaments()[0], first);
            // The next save replaces it; the copy set aside stays as it was.
            Management::sharedManagement()->addObjData({5, 6, 7, 1.0f, 9});
            EXPECT_TRUE(h.logged("write file success: " + pathOf(h)));
            EXPECT_EQ(h.readFile("obj_json.corrupt-1"), c.content);
            h.relaunch();
            ASSERT_EQ(ornaments().size(), c.kept + 1);
            EXPECT_EQ(ornaments().back().idx, 9);
        }
    }
}

}  // namespace
