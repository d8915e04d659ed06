/*
 * Holds the badge rules in one table and applies them to counters and flags in the settings store.
 * The counting functions raise their totals first, then testAndAward checks a rule against the new
 * totals and writes the badge's key and the unseen mark, and the caller flushes at the end. Badge
 * 16 takes another path: checkAllbadge reads the other badges' keys directly. Nothing is
 * remembered between calls except what the store holds.
 */
#include "front/badge_awards.h"

#include <climits>

#include "engine/log.h"
#include "engine/settings_store.h"

namespace {

// clang-format off
constexpr BadgeRule kRules[kBadgeCount] = {
    {1,  "sheep_time", false, BadgeTest::Above,     299, "get badge 1 !! ======"},
    {2,  "sheep_time", false, BadgeTest::Above,     899, "get badge 2 !! ======"},
    {3,  "sheep_play", false, BadgeTest::Above,     9,   "get badge 3 !! ======"},
    {4,  "sheep_play", false, BadgeTest::Above,     49,  "get badge 4 !! ======"},
    {5,  "achive_5",   true,  BadgeTest::Above,     9,   "get badge 05 !! ======"},
    {6,  "achive_6",   true,  BadgeTest::Above,     29,  "get badge 6 !! ======"},
    {7,  "achive_7",   true,  BadgeTest::Above,     29,  "get badge 07 !! ======"},
    {8,  "achive_8",   true,  BadgeTest::Above,     29,  "get badge 08 !! ======"},
    {9,  "achive_9",   true,  BadgeTest::Above,     49,  "get badge 09 !! ======"},
    {10, "achive_10",  true,  BadgeTest::Above,     9,   "get badge 10 !! ======"},
    {11, "achive_11",  true,  BadgeTest::Above,     49,  "get badge 11 !! ======"},
    {12, "achive_12",  true,  BadgeTest::Above,     29,  "get badge 12 !! ======"},
    {13, nullptr,      false, BadgeTest::Unset,     0,   "get badge 13 !! ======"},
    {14, nullptr,      false, BadgeTest::Unset,     0,   "get badge 14 !! ======"},
    {15, nullptr,      false, BadgeTest::Unset,     0,   "get badge 15 !! ======"},
    {16, nullptr,      false, BadgeTest::AllEarned, 15,  "all badge"},
    {17, "achive_17",  true,  BadgeTest::Equal,     5,   "get badge 17 !! ======"},
    {18, nullptr,      false, BadgeTest::Unset,     0,   "get badge 18 !! ======"},
    {19, nullptr,      false, BadgeTest::Unset,     0,   "get badge 19 !! ======"},
    {20, "achive_20",  true,  BadgeTest::Equal,     10,  "get badge 20 !! ======"},
};
// clang-format on

engine::SettingsStore* store() {
    return engine::SettingsStore::getInstance();
}

int readInt(const std::string& key) {
    return store()->getIntegerForKey(key.c_str());
}

// Counters only grow; one edited or very old store must not wrap a counter round to negative.
void raise(const char* key, int by) {
    const int now = store()->getIntegerForKey(key);
    // The room left is compared before adding, since a signed sum past INT_MAX is undefined. With
    // 2147483640 stored and 10 to add, the limit is 2147483637, so the counter stops at INT_MAX.
    const int raised = (by > 0 && now > INT_MAX - by) ? INT_MAX : now + by;
    store()->setIntegerForKey(key, raised);
}

// Step 2 of the procedure: the rule's test on the store as it stands, and the award when it holds.
bool testAndAward(const BadgeRule& rule) {
    bool holds = false;
    switch (rule.test) {
        case BadgeTest::Above:
            // Strictly above, so the table holds one less than the total needed: 299 in sheep_time
            // gives nothing, 300 awards badge 1. Once the key is 1, higher totals no longer award.
            holds = readInt(badgeKey(rule.number)) == 0 && readInt(rule.counterKey) > rule.value;
            break;
        case BadgeTest::Equal:
            // Relies on countBadge adding exactly one, so the value cannot be jumped over:
            // achive_17 awards on reaching 5 and no longer matches at 6.
            holds = readInt(rule.counterKey) == rule.value;
            break;
        case BadgeTest::Unset:
            holds = readInt(badgeKey(rule.number)) == 0;
            break;
        case BadgeTest::AllEarned:
            // Its own rule, with its own log lines and no unseen mark: checkAllbadge.
            return false;
    }
    if (!holds) return false;
    engine::logText(rule.awardLog);
    // Not flushed here: callers that test several rules in a row flush once after the last.
    store()->setIntegerForKey(badgeKey(rule.number).c_str(), 1);
    store()->setIntegerForKey(kBadgeNewKey, 1);
    return true;
}

}  // namespace

const BadgeRule* badgeRule(int number) {
    if (number < 1 || number > kBadgeCount) return nullptr;
    // Badge n sits at index n - 1, so the table has to stay complete and in number order; badge 20
    // is kRules[19], while 0 and 21 were turned away above.
    return &kRules[number - 1];
}

std::string badgeKey(int number) {
    return "badge_" + std::to_string(number);
}

bool countBadge(int number) {
    const BadgeRule* rule = badgeRule(number);
    // Refused before anything is written. This also keeps the null counter keys of the badges
    // without counter away from raise.
    if (!rule || !rule->countsOne) {
        engine::log("countBadge: badge %d is not counted one by one", number);
        return false;
    }
    raise(rule->counterKey, 1);
    const bool awarded = testAndAward(*rule);
    store()->flush();
    return awarded;
}

bool giveBadge(int number) {
    const BadgeRule* rule = badgeRule(number);
    if (!rule || rule->test != BadgeTest::Unset) {
        engine::log("giveBadge: badge %d has a counter or a rule of its own", number);
        return false;
    }
    const bool awarded = testAndAward(*rule);
    store()->flush();
    return awarded;
}

int giveMissionBadge(int mission) {
    int number = 0;
    switch (mission) {
        case 1:
            number = 13;
            break;
        case 2:
            number = 14;
            break;
        case 3:
            number = 15;
            break;
        case 4:
            number = 18;
            break;
        case 5:
        case 6:
        case 7:
            number = 19;
            break;
        default:
            break;
    }
    // The check for 0 must come first, or a mission without a badge would index kRules[-1].
    // Missions 5, 6 and 7 share badge 19, so after one of them has earned it the others return 0.
    const bool awarded = number != 0 && testAndAward(kRules[number - 1]);
    store()->flush();
    return awarded ? number : 0;
}

void countSheepJumpGame(int seconds) {
    raise("sheep_time", seconds);
    raise("sheep_play", 1);
    // Both totals are already raised, so one game can earn several badges: 250 stored seconds plus
    // 700 make 950, which passes 299 and 899 and awards badges 1 and 2 together.
    for (int number = 1; number <= 4; ++number) testAndAward(kRules[number - 1]);
    store()->flush();
}

void checkAllbadge() {
    if (readInt(badgeKey(16)) != 0) return;
    // The bound is written out here; the 15 in badge 16's table row is not read, so changing the
    // row alone changes nothing.
    for (int number = 1; number <= 15; ++number) {
        if (readInt(badgeKey(number)) == 0) {
            engine::log("not all badge");
            return;
        }
    }
    store()->setIntegerForKey(badgeKey(16).c_str(), 1);
    store()->flush();
    engine::logText(kRules[15].awardLog);
}
