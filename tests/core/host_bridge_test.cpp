// Requests to the host activity: each operation's analytics event, log line and host method, in
// that order, with exact names and signatures; a host that lacks a method is skipped silently.
#include "engine/host_bridge.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Management.h"
#include "engine/log.h"
#include "support/harness.h"

namespace {

using tuppel_test::GameHarness;

// Bridge calls and game log lines in the one order they happened: "trackEvent (I)V 200",
// "openhome ()V", "log: Management::openCompanyHome() android". Unfound calls end in " missing".
class Timeline {
public:
    // Both callbacks capture this and append to the same events_ vector, which is what gives
    // bridge calls and log lines one shared order. Recording starts here, so anything that
    // happened before construction is absent.
    Timeline() {
        bridgeObserver_ = engine::HostBridge::getInstance()->addObserver([this](const auto& c) {
            // Built up piece by piece: method trackEvent, signature (I)V and argument 200 give
            // "trackEvent (I)V 200". A call without an argument ends at its signature.
            std::string text = c.method + " " + c.signature;
            if (c.arg) text += " " + std::to_string(*c.arg);
            if (!c.found) text += " missing";
            events_.push_back(text);
        });
        logSink_ = engine::addLogSink([this](const std::string& line) {
            // With position 0, rfind matches only at the start of the line. Lines that begin with
            // "host call:" stay out, so the expected lists hold only the game's own log lines.
            if (line.rfind("host call:", 0) != 0) events_.push_back("log: " + line);
        });
    }
    // Both registrations must end before events_ is destroyed, or a later call or log line would
    // write through a dangling pointer.
    ~Timeline() {
        engine::removeLogSink(logSink_);
        engine::HostBridge::getInstance()->removeObserver(bridgeObserver_);
    }
    // A copy would carry the same two ids, and its destructor would unregister callbacks that
    // still serve the original.
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;
    const std::vector<std::string>& events() const { return events_; }

private:
    std::vector<std::string> events_;
    int bridgeObserver_ = 0;
    int logSink_ = 0;
};

// One row per operation. The name becomes part of the test name, so it must be unique and use only
// characters GoogleTest accepts there; expected is what a host with all its methods produces, in
// Timeline's format.
struct HostCase {
    const char* name;
    std::function<void(Management*)> call;
    std::vector<std::string> expected;
};

void PrintTo(const HostCase& c, std::ostream* os) {
    *os << c.name;
}

// For crosspromotion the event number moves with the argument: 3 gives 20003 and 102 gives 20102.
// For moreApps(4) the event stays 1000 and only the host method receives the 4. Rows without a
// trackEvent entry also assert that no event goes out.
const HostCase kHostCases[] = {
    {"sendAnalysisEvent", [](Management* m) { m->sendAnalysisEvent(5); }, {"trackEvent (I)V 5"}},
    {"sendAnalysisEventAndroidStart",
     [](Management* m) { m->sendAnalysisEventAndroidStart(); },
     {"trackView ()V"}},
    {"openCompanyFace",
     [](Management* m) { m->openCompanyFace(); },
     {"trackEvent (I)V 203", "openfacebook ()V"}},
    {"openCompanyApp",
     [](Management* m) { m->openCompanyApp(); },
     {"trackEvent (I)V 202", "log: Management::openCompanyApp() android", "openrecompanyapp ()V"}},
    {"openCompanyHome",
     [](Management* m) { m->openCompanyHome(); },
     {"trackEvent (I)V 200", "log: Management::openCompanyHome() android", "openhome ()V"}},
    {"openmoreAppsAndroid", [](Management* m) { m->openmoreAppsAndroid(); }, {"openmoreApps ()V"}},
    {"crosspromotion",
     [](Management* m) { m->crosspromotion(3); },
     {"trackEvent (I)V 20003", "crosspromotion (I)V 3"}},
    {"crosspromotionBanner",
     [](Management* m) { m->crosspromotion(102); },
     {"trackEvent (I)V 20102", "crosspromotion (I)V 102"}},
    {"openLexiboo",
     [](Management* m) { m->openLexiboo(); },
     {"trackEvent (I)V 888", "openlexiboo ()V"}},
    {"initKidoz", [](Management* m) { m->initKidoz(); }, {"addPanelToView ()V"}},
    {"showKidoz", [](Management* m) { m->showKidoz(); }, {"addPanelToView ()V"}},
    {"hideKidoz", [](Management* m) { m->hideKidoz(); }, {"hidePanelToView ()V"}},
    {"showKidozBanner", [](Management* m) { m->showKidozBanner(); }, {"addFlexiPointToView ()V"}},
    {"openReview",
     [](Management* m) { m->openReview(); },
     {"trackEvent (I)V 201", "log: Management::openReview() android", "openreview ()V"}},
    {"moreApps",
     [](Management* m) { m->moreApps(4); },
     {"trackEvent (I)V 1000", "moreapps (I)V 4"}},
    {"openShop", [](Management* m) { m->openShop(7); }, {"openShop (I)V 7"}},
};

class HostCalls : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostCalls, EventThenLogLineThenTheCall) {
    GameHarness h;
    h.launch();
    // Created after launch so that host calls made while starting up don't enter the comparison.
    // Being declared after the harness, it is also destroyed first.
    Timeline timeline;
    GetParam().call(Management::sharedManagement());
    // Comparing whole vectors makes an extra, missing or reordered entry fail.
    EXPECT_EQ(timeline.events(), GetParam().expected);
}

TEST_P(HostCalls, HostWithoutAnyMethodIsSkippedAndTheGameRunsOn) {
    GameHarness h;
    // The empty list leaves the host with no methods, and it is set before launch so that startup
    // runs against the bare host too.
    h.setHostMethodsOnly({});
    h.launch();
    Timeline timeline;
    GetParam().call(Management::sharedManagement());
    // Every lookup still happens, in the same order; none of them is called.
    std::vector<std::string> expected;
    // Log lines are expected unchanged because they don't depend on the host: "openhome ()V"
    // becomes "openhome ()V missing", while "log: Management::openCompanyHome() android" stays as
    // it is.
    for (const std::string& e : GetParam().expected)
        expected.push_back(e.rfind("log: ", 0) == 0 ? e : e + " missing");
    EXPECT_EQ(timeline.events(), expected);
    EXPECT_TRUE(h.hostCallTexts().empty());
    h.advance(1.0);
    EXPECT_TRUE(h.loopRunning());
}

INSTANTIATE_TEST_SUITE_P(Host, HostCalls, ::testing::ValuesIn(kHostCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Host, MissingMethodIsSkippedButItsEventStillGoesOut) {
    GameHarness h;
    h.removeHostMethod("openhome");
    h.launch();
    // Drops what launch recorded, so the exact list below holds only calls made by
    // openCompanyHome.
    h.clearRecords();
    Management::sharedManagement()->openCompanyHome();
    EXPECT_EQ(h.hostCallTexts(), (std::vector<std::string>{"trackEvent(200)"}));
    // Passing true also counts calls whose method was not found: trackEvent plus the missing
    // openhome make two.
    EXPECT_EQ(h.hostCallTexts(true).size(), 2u);
    EXPECT_TRUE(h.logged("Management::openCompanyHome() android"));
}

TEST(Host, EveryCallLooksTheMethodUpAfresh) {
    GameHarness h;
    h.launch();
    auto* host = dynamic_cast<engine::RecordingHost*>(engine::HostBridge::getInstance()->getHost());
    if (!host) GTEST_SKIP() << "the harness host cannot lose a method while running";

    Timeline timeline;
    // Launch may already have looked methods up, so the checks below count from this baseline.
    int lookups = h.hostLookups();
    Management* m = Management::sharedManagement();
    m->openCompanyFace();  // two lookups: the event, then the page
    EXPECT_EQ(h.hostLookups(), lookups + 2);

    // The host loses the method while the game runs: the next call finds nothing and is skipped.
    host->removeMethod("openfacebook");
    m->openCompanyFace();
    // The failed lookup counts as well: two for each openCompanyFace call makes four. A method
    // cached from the first call would leave the total short.
    EXPECT_EQ(h.hostLookups(), lookups + 4);
    EXPECT_EQ(timeline.events(),
              (std::vector<std::string>{"trackEvent (I)V 203", "openfacebook ()V",
                                        "trackEvent (I)V 203", "openfacebook ()V missing"}));
}

}  // namespace
