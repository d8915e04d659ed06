// releaseKilledInPass: what the scheduler or the action manager killed while a pass ran is let
// go at the pass's end, in the order they always let it go, without a walk over every entry.
#pragma once

#include <algorithm>
#include <vector>

namespace engine {

// `killedInPass` lists the entries killed during the pass (each with its `seq`, the order it was
// made in); `passStartSeq` is the last seq made before the pass; `holdSweep` keeps the owner from
// compacting its entries meanwhile; `release(entry)` lets go of what the entry holds.
template <class Entry, class Release>
void releaseKilledInPass(std::vector<Entry*>& killedInPass, unsigned long long passStartSeq,
                         int& holdSweep, Release release) {
    if (killedInPass.empty()) return;
    std::vector<Entry*> killed;
    killed.swap(killedInPass);
    // What goes may take nodes with it, whose removals must not drop the entries still listed.
    ++holdSweep;
    // Those made during the pass went first, then the pass's own, each in the order made.
    std::sort(killed.begin(), killed.end(), [passStartSeq](const Entry* a, const Entry* b) {
        bool newA = a->seq > passStartSeq, newB = b->seq > passStartSeq;
        if (newA != newB) return newA;
        return a->seq < b->seq;
    });
    for (Entry* e : killed) release(*e);
    --holdSweep;
    // The list keeps its room for the next pass: growing it anew each frame costs the heap a
    // reshuffle per doubling.
    killed.clear();
    if (killedInPass.empty()) killedInPass.swap(killed);
}

}  // namespace engine
