#include "engine/scheduler.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/pass_release.h"

namespace engine {

namespace {
// Float frame steps of 1/60 s must reach round figures: 180 steps are 3.0 s.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

const std::vector<Scheduler::Entry*>* Scheduler::entriesOf(const Ref* target) const {
    if (auto* node = dynamic_cast<const Node*>(target)) return &node->timerEntries_;
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : &it->second;
}

std::vector<Scheduler::Entry*>& Scheduler::listOf(Entry* e) {
    return e->filedIn ? e->filedIn->timerEntries_ : byTarget_[e->target];
}

void Scheduler::add(std::unique_ptr<Entry> e) {
    e->seq = ++nextSeq_;
    e->filedIn = e->node ? e->node : dynamic_cast<Node*>(e->target);
    listOf(e.get()).push_back(e.get());
    entries_.push_back(std::move(e));
}

void Scheduler::kill(Entry* e) {
    if (e->dead) return;
    e->dead = true;
    ++dead_;
    auto& list = listOf(e);
    list.erase(std::find(list.begin(), list.end(), e));
    if (!e->filedIn && list.empty()) byTarget_.erase(e->target);
    // Outside a pass the callback goes now, as it always did; inside one it may be the callback
    // that is running, so it waits for the end of the pass.
    if (passDepth_ == 0)
        Callback().swap(e->callback);
    else
        killedInPass_.push_back(e);
}

void Scheduler::releaseKilledInPass() {
    engine::releaseKilledInPass(killedInPass_, passStartSeq_, holdSweep_,
                                [](Entry& e) { Callback().swap(e.callback); });
}

void Scheduler::scheduleUpdate(Node* target) {
    if (isUpdateScheduled(target)) return;
    auto e = std::make_unique<Entry>();
    e->target = target;
    e->node = target;
    e->isUpdate = true;
    e->bornInFrame = frameOpen_ ? frame_ : (inputPhase_ ? frame_ + 1 : 0);
    add(std::move(e));
}

// A target has at most one per-frame update and one timer per key: scheduling replaces.
Scheduler::Entry* Scheduler::find(const Ref* target, bool isUpdate, const std::string* key) const {
    if (auto* list = entriesOf(target))
        for (Entry* e : *list)
            if (e->isUpdate == isUpdate && (isUpdate || e->key == *key)) return e;
    return nullptr;
}

void Scheduler::unscheduleUpdate(Node* target) {
    if (Entry* e = find(target, true, nullptr)) kill(e);
    sweep(false);
}

void Scheduler::schedule(Callback callback, Ref* target, float interval, unsigned repeat,
                         float delay, bool followRunning, const std::string& key) {
    // Rescheduling an existing key replaces it and starts counting from zero. The old callback
    // may be what keeps the target alive.
    RefPtr<Ref> keep;
    if (Entry* old = find(target, false, &key)) {
        keep = keepAlive(target);
        kill(old);
    }
    auto e = std::make_unique<Entry>();
    e->target = target;
    e->node = followRunning ? static_cast<Node*>(target) : nullptr;
    e->callback = std::move(callback);
    e->key = key;
    e->interval = interval < 0 ? 0 : interval;
    e->delay = delay;
    e->repeat = repeat;
    e->bornInFrame = frameOpen_ ? frame_ : (inputPhase_ ? frame_ + 1 : 0);
    add(std::move(e));
    sweep(false);
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    if (Entry* e = find(target, false, &key)) kill(e);
    sweep(false);
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    auto* node = dynamic_cast<Node*>(target);
    // Its own timers may be all that keeps the target; it goes when they all have.
    RefPtr<Ref> keep;
    if (node ? !node->timerEntries_.empty() : byTarget_.count(target) > 0) keep = keepAlive(target);
    if (node) {
        // Each kill takes its entry off the node's list, first to last.
        while (!node->timerEntries_.empty()) kill(node->timerEntries_.front());
    } else if (auto* list = entriesOf(target)) {
        std::vector<Entry*> gone = *list;
        // Releases may reach in and remove some of these; their slots stay until the walk ends.
        ++holdSweep_;
        for (Entry* e : gone) kill(e);
        --holdSweep_;
    }
    sweep(false);
}

void Scheduler::unscheduleAll() {
    // Walked by index with the slots held: releases destroy nodes whose removals reach in here.
    ++holdSweep_;
    for (std::size_t i = 0; i < entries_.size(); ++i) kill(entries_[i].get());
    --holdSweep_;
    sweep(true);
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    return find(target, false, &key) != nullptr;
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
    return find(target, true, nullptr) != nullptr;
}

void Scheduler::sweep(bool always) {
    if (passDepth_ > 0 || holdSweep_ > 0 || dead_ == 0) return;
    // Between passes the dead keep only their slot (their callbacks went with them); the slots
    // are dropped once they are many, so removing one entry never costs a walk over all.
    if (!always && dead_ * 2 <= entries_.size()) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const std::unique_ptr<Entry>& e) { return e->dead; }),
                   entries_.end());
    dead_ = 0;
}

void Scheduler::update(float dt) {
    if (passDepth_ == 0) passStartSeq_ = nextSeq_;
    ++passDepth_;
    // Entries made during the pass sit past `count` and wait for the next one; nothing is erased
    // before the pass ends, so an index stays valid through any callback.
    const std::size_t count = entries_.size();
    // Per-frame updates first.
    for (std::size_t i = 0; i < count; ++i) {
        Entry* e = entries_[i].get();
        if (e->dead || !e->isUpdate) continue;
        if (e->bornInFrame == frame_) continue;
        if (e->node && !e->node->isRunning()) continue;
        RefPtr<Ref> keep(e->target);
        e->node->update(dt);
    }
    // Then interval timers; at most one fire each per pass, leftover capped at one interval.
    for (std::size_t i = 0; i < count; ++i) {
        Entry* e = entries_[i].get();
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
        if (last) kill(e);
        RefPtr<Ref> keep(e->target);
        // A replaced or removed entry keeps its callback until the pass ends, so it may run on.
        e->callback(dt);
    }
    --passDepth_;
    if (passDepth_ == 0) releaseKilledInPass();
    sweep(false);
}

}  // namespace engine
