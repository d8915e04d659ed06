// The desktop text cache's eviction: stale texts go, and past the capacity the least recently
// drawn go first, never one the current frame still draws.
#include "hosts/desktop/recent_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Cache = desktop::RecentCache<std::string, int>;

std::vector<int> evict(Cache& cache, unsigned long staleBefore, unsigned long inUseFrom) {
    std::vector<int> dropped;
    cache.evict(staleBefore, inUseFrom, [&](int& v) { dropped.push_back(v); });
    return dropped;
}

TEST(RecentCache, PastCapacityTheLeastRecentlyUsedGoFirst) {
    Cache cache(3);
    cache.insert("a", 1, 1);
    cache.insert("b", 2, 2);
    cache.insert("c", 3, 3);
    // "a" is drawn again, so "b" is now the oldest; in key order "a" would have gone.
    ASSERT_NE(cache.find("a", 4), nullptr);
    cache.insert("d", 4, 5);
    cache.insert("e", 5, 6);
    EXPECT_EQ(evict(cache, 0, 6), (std::vector<int>{2, 3}));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_NE(cache.find("a", 7), nullptr);
    EXPECT_EQ(cache.find("b", 7), nullptr);
    EXPECT_EQ(cache.find("c", 7), nullptr);
}

TEST(RecentCache, TextsOfTheCurrentFrameStayEvenPastCapacity) {
    Cache cache(2);
    cache.insert("old", 0, 1);
    for (int i = 1; i <= 4; ++i) cache.insert("t" + std::to_string(i), i, 2);
    EXPECT_EQ(evict(cache, 0, 2), (std::vector<int>{0}));
    EXPECT_EQ(cache.size(), 4u);
    // A frame later they are no longer in use and the oldest go down to the capacity.
    EXPECT_EQ(evict(cache, 0, 3), (std::vector<int>{1, 2}));
    EXPECT_EQ(cache.size(), 2u);
}

TEST(RecentCache, StaleEntriesGoBelowCapacityToo) {
    Cache cache(10);
    cache.insert("a", 1, 1);
    cache.insert("b", 2, 2);
    cache.insert("c", 3, 3);
    ASSERT_NE(cache.find("b", 5), nullptr);
    EXPECT_EQ(evict(cache, 4, 100), (std::vector<int>{1, 3}));
    EXPECT_NE(cache.find("b", 6), nullptr);
}

}  // namespace
