// HeapCensus: the heap blocks the benchmark program gained while a census was open, by size.
// It stands behind every plain `new` and `delete` of the program (the engine's included), so the
// plain baselines can allocate what an engine node really holds: as many blocks, of the same
// sizes. Blocks are told apart by the size the allocator gives them, which is what a baseline
// asking for that size gets again.
#pragma once

#include <cstddef>
#include <vector>

namespace bench {

struct BlockCount {
    std::size_t size;
    long count;
};

struct Census {
    // Blocks gained and still held, smallest size first; sizes with no gain left out.
    std::vector<BlockCount> held;
    // Every block allocated meanwhile, those freed again included, by size as `held`.
    std::vector<BlockCount> allocated;
};

class HeapCensus {
public:
    // Counts from now on every block allocated (+1) and freed (-1), by size.
    static void open();
    // Stops counting; answers what came since open(). Blocks above the largest size counted fall
    // in one class of that size.
    static Census close();
    static constexpr std::size_t kLargest = 16384;
};

}  // namespace bench
