// badge_awards: the table of the twenty badges and the one award procedure every award site runs
// (raise the stored counter, award once the badge's test holds, mark the award unseen, flush).
#pragma once

#include <string>

// How a badge's test reads the store.
enum class BadgeTest {
    // Its key still reads 0 and its counter is above `value`.
    Above,
    // Its counter equals `value`; the key is not read (the counter only grows, so it awards once).
    Equal,
    // No counter: its key still reads 0.
    Unset,
    // Badges 1 to 15 all earned (badge 16, checkAllbadge).
    AllEarned,
};

struct BadgeRule {
    int number;
    // Stored counter, or null for the badges without one.
    const char* counterKey;
    // Whether the site raises the counter by one per event (countBadge); the sheep-jumping
    // totals are raised by countSheepJumpGame instead.
    bool countsOne;
    BadgeTest test;
    int value;
    // The engine-log line of the award, as the award's site writes it.
    const char* awardLog;
};

constexpr int kBadgeCount = 20;
constexpr const char* kBadgeNewKey = "badge_new";

// The rule of badge `number` (1 to 20), or null.
const BadgeRule* badgeRule(int number);
// "badge_<number>", the badge's own stored key (0 not earned, 1 earned).
std::string badgeKey(int number);

// The counting sites (badges 5 to 12, 17 and 20): the counter += 1, then the badge's test; on an
// award the log line, the badge's key := 1 and "badge_new" := 1. The store is flushed in every
// case. True when this call awarded the badge. Another badge number only logs and returns false.
bool countBadge(int number);

// The badges without counter (13, 14, 15, 18, 19): awarded when the key still reads 0, with the
// log line and "badge_new"; flushed in every case. True when this call awarded it.
bool giveBadge(int number);

// A won carrot game's badge by its mission: 1, 2, 3 give 13, 14, 15; 4 gives 18; 5, 6, 7 give
// 19; any other value none. Flushed in every case. Returns the badge awarded now, or 0.
int giveMissionBadge(int mission);

// A finished sheep-jumping game: "sheep_time" += seconds and "sheep_play" += 1, then the tests of
// badges 1 to 4 in that order on the new totals, then one flush.
void countSheepJumpGame(int seconds);

// Badge 16, on every map entry: when badges 1 to 15 are all earned and 16 is not, "badge_16" := 1,
// a flush and "all badge"; "not all badge" at the first one missing. "badge_new" is never written.
void checkAllbadge();
