// Intrusive reference counting: every engine object starts with one reference held by its creator.
// autorelease() hands that reference to the pool, which drops it once per main-loop iteration.
#pragma once

#include <utility>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    Ref* autorelease();
    int getReferenceCount() const { return refs_; }

protected:
    Ref() = default;

private:
    int refs_ = 1;
};

// Drained by the director at the end of each main-loop iteration (and by tests).
class AutoreleasePool {
public:
    static void add(Ref* object);
    static void drain();
    static bool contains(const Ref* object);
};

// Holds one reference for as long as it lives; used by the engine to keep a callback's target
// alive.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit on purpose
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RefPtr() {
        if (p_) p_->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// A hold on `object` for the length of a call whose releases may let go of what keeps it alive.
// An object already being destroyed (no reference left) gets none: nothing can free it again.
template <class T>
RefPtr<T> keepAlive(T* object) {
    return RefPtr<T>(object && object->getReferenceCount() > 0 ? object : nullptr);
}

}  // namespace engine
