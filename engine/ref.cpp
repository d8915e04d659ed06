/*
 * Keeps the count inside each object and deletes it at zero; autorelease() defers one release by
 * listing the object until drain() runs.
 */
#include "engine/ref.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace engine {

namespace {
std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}
}  // namespace

Ref::~Ref() = default;

void Ref::retain() {
    ++refs_;
}

void Ref::release() {
    assert(refs_ > 0);
    if (--refs_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::add(this);
    return this;
}

void AutoreleasePool::add(Ref* object) {
    // No retain happens here, so an object added twice is released twice.
    pool().push_back(object);
}

void AutoreleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease more; loop until empty.
    while (!pool().empty()) {
        // Swapped out first, since a push during release() could invalidate this loop's iterators.
        std::vector<Ref*> batch;
        batch.swap(pool());
        for (Ref* r : batch) r->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) {
    return std::find(pool().begin(), pool().end(), object) != pool().end();
}

}  // namespace engine
