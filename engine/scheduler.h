// Scheduler: per-frame updates and interval timers. Node-bound entries fire only while their node
// runs; free entries (a service object that never enters a scene) fire whenever the main loop runs.
// Entries added during a pass start counting on the next pass; removed ones are skipped at once.
// A pass walks the entries by index (nothing is erased while it runs), and each target's entries
// are indexed, so scheduling and removing cost the same however many timers exist. Removals walk
// the same way and keep their target alive until done: a callback let go may destroy anything.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ref.h"

namespace engine {

class Node;

constexpr unsigned kRepeatForever = 0xffffffffu;

class Scheduler {
public:
    using Callback = std::function<void(float)>;

    // Calls target->update(dt) every frame while the node runs.
    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);

    // repeat: extra fires after the first (kRepeatForever for ever). delay: wait before the first
    // fire (0 means one interval). followRunning: fire only while `target` is a running node.
    void schedule(Callback callback, Ref* target, float interval, unsigned repeat, float delay,
                  bool followRunning, const std::string& key);
    // A free timer that fires for ever every `interval` seconds of running main loop.
    void schedule(Callback callback, Ref* target, float interval, const std::string& key) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0, false, key);
    }
    void unschedule(const std::string& key, Ref* target);
    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const Ref* target) const;
    bool isUpdateScheduled(const Ref* target) const;

    // One pass: per-frame updates, then timers, each in the order scheduled.
    void update(float dt);
    // The director brackets each frame's actions and timers with these: an entry made inside the
    // bracket (by an action's callback, say) starts counting with the next frame, since this
    // frame's time was already spent before it existed.
    void openFrame() {
        ++frame_;
        frameOpen_ = true;
    }
    void closeFrame() { frameOpen_ = false; }
    // While touches or keys are delivered between frames: what they start belongs to the coming
    // frame (the one the input is stamped with), so it first counts in the frame after.
    void setInputPhase(bool on) { inputPhase_ = on; }

    // The record of one timer or per-frame update. A node files its own; other targets are
    // filed here.
    struct Entry;

private:
    void add(std::unique_ptr<Entry> e);
    void kill(Entry* e);
    // Lets go of the callbacks of entries that died during the pass just ended, in the order
    // they would have gone with the pass's own copy of the entries.
    void releaseKilledInPass();
    void sweep(bool always);
    const std::vector<Entry*>* entriesOf(const Ref* target) const;
    Entry* find(const Ref* target, bool isUpdate, const std::string* key) const;
    std::vector<Entry*>& listOf(Entry* e);

    std::vector<std::unique_ptr<Entry>> entries_;
    // The live entries of targets that are not nodes, in scheduling order.
    std::unordered_map<const Ref*, std::vector<Entry*>> byTarget_;
    std::size_t dead_ = 0;
    std::vector<Entry*> killedInPass_;
    unsigned long long nextSeq_ = 0, passStartSeq_ = 0;
    int passDepth_ = 0;
    int holdSweep_ = 0;
    unsigned long frame_ = 0;
    bool frameOpen_ = false;
    bool inputPhase_ = false;
};

struct Scheduler::Entry {
    Ref* target = nullptr;
    Node* node = nullptr;     // set when the entry follows a node's running state
    Node* filedIn = nullptr;  // the node whose list holds the entry; null: byTarget_
    bool isUpdate = false;
    Callback callback;
    std::string key;
    double interval = 0;
    double delay = 0;
    double elapsed = 0;
    bool firstFireDone = false;
    unsigned repeat = kRepeatForever;
    unsigned fired = 0;
    bool dead = false;
    unsigned long bornInFrame = 0;  // 0: made between frames
    unsigned long long seq = 0;     // scheduling order
};

}  // namespace engine
