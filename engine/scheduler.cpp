#include "engine/scheduler.h"

#include <algorithm>

#include "engine/node.h"

namespace engine {

namespace {
// Float frame steps of 1/60 s must reach round figures: 180 steps are 3.0 s.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void Scheduler::scheduleUpdate(Node* target) {
    if (isUpdateScheduled(target)) return;
    auto e = std::make_shared<Entry>();
    e->target = target;
    e->node = target;
    e->isUpdate = true;
    e->bornInFrame = frameOpen_ ? frame_ : (inputPhase_ ? frame_ + 1 : 0);
    entries_.push_back(e);
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& e : entries_)
        if (!e->dead && e->isUpdate && e->target == target) e->dead = true;
    sweep();
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned repeat,
                         float delay, bool followRunning, const std::string& key) {
    // Rescheduling an existing key replaces it and starts counting from zero.
    for (auto& e : entries_)
        if (!e->dead && !e->isUpdate && e->target == target && e->key == key) e->dead = true;
    auto e = std::make_shared<Entry>();
    e->target = target;
    e->node = followRunning ? static_cast<Node*>(target) : nullptr;
    e->callback = std::move(callback);
    e->key = key;
    e->interval = interval < 0 ? 0 : interval;
    e->delay = delay;
    e->repeat = repeat;
    e->bornInFrame = frameOpen_ ? frame_ : (inputPhase_ ? frame_ + 1 : 0);
    entries_.push_back(e);
    sweep();
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    for (auto& e : entries_)
        if (!e->dead && !e->isUpdate && e->target == target && e->key == key) e->dead = true;
    sweep();
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    for (auto& e : entries_)
        if (e->target == target) e->dead = true;
    sweep();
}

void Scheduler::unscheduleAll() {
    for (auto& e : entries_) e->dead = true;
    sweep();
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    for (auto& e : entries_)
        if (!e->dead && !e->isUpdate && e->target == target && e->key == key) return true;
    return false;
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
    for (auto& e : entries_)
        if (!e->dead && e->isUpdate && e->target == target) return true;
    return false;
}

void Scheduler::sweep() {
    if (passDepth_ > 0) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const std::shared_ptr<Entry>& e) { return e->dead; }),
                   entries_.end());
}

void Scheduler::update(float dt) {
    ++passDepth_;
    auto snapshot = entries_;
    // Per-frame updates first.
    for (auto& e : snapshot) {
        if (e->dead || !e->isUpdate) continue;
        if (e->bornInFrame == frame_) continue;
        if (e->node && !e->node->isRunning()) continue;
        RefPtr<Ref> keep(e->target);
        e->node->update(dt);
    }
    // Then interval timers; at most one fire each per pass, leftover capped at one interval.
    for (auto& e : snapshot) {
        if (e->dead || e->isUpdate) continue;
        if (e->bornInFrame == frame_) continue;
        if (e->node && !e->node->isRunning()) continue;
        e->elapsed += dt;
        double due = (!e->firstFireDone && e->delay > 0) ? e->delay : e->interval;
        if (e->elapsed + kTimeEpsilon < due) continue;
        e->elapsed -= due;
        if (e->elapsed < 0) e->elapsed = 0;
        if (e->elapsed > e->interval) e->elapsed = e->interval;
        e->firstFireDone = true;
        bool last = e->repeat != kRepeatForever && e->fired >= e->repeat;
        ++e->fired;
        if (last) e->dead = true;
        RefPtr<Ref> keep(e->target);
        Callback cb = e->callback;  // the entry may be replaced while its callback runs
        cb(dt);
    }
    --passDepth_;
    sweep();
}

}  // namespace engine
