#include "engine/action_manager.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/node.h"
#include "engine/pass_release.h"

namespace engine {

ActionManager::ActionManager() = default;
ActionManager::~ActionManager() = default;

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    auto e = std::make_unique<Entry>();
    e->action = action;
    e->target = target;
    // Start values are taken now, as a caller setting up a node expects; stepping waits for the
    // node.
    action->startWithTarget(target);
    e->started = true;
    e->bornInFrame = frameOpen_ ? frame_ : (inputPhase_ ? frame_ + 1 : 0);
    e->seq = ++nextSeq_;
    target->actionEntries_.push_back(e.get());
    entries_.push_back(std::move(e));
}

void ActionManager::retire(Entry& e) {
    e.dead = true;
    ++dead_;
    if (passDepth_ > 0) killedInPass_.push_back(&e);
    auto& list = e.target->actionEntries_;
    list.erase(std::find(list.begin(), list.end(), &e));
}

void ActionManager::kill(Entry& e) {
    if (e.dead) return;
    retire(e);
    e.action->markCancelled();
    // Outside a pass the action is let go at once, as before; inside one it may be stepping.
    if (passDepth_ == 0) {
        RefPtr<Action> gone;
        gone.swap(e.action);
    }
}

void ActionManager::releaseKilledInPass() {
    engine::releaseKilledInPass(killedInPass_, passStartSeq_, holdSweep_, [](Entry& e) {
        RefPtr<Action> gone;
        gone.swap(e.action);
    });
}

void ActionManager::removeAction(Action* action) {
    // Held, so that what its release destroys cannot make another action at the same address.
    RefPtr<Action> keep = keepAlive(action);
    // A release may take a node whose own removals would otherwise drop slots under this walk.
    ++holdSweep_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (!e.dead && e.action.get() == action) kill(e);
    }
    --holdSweep_;
    sweep(false);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (!target) return;
    // Its own actions may be all that keeps the node; it goes when they all have.
    RefPtr<Node> keep;
    if (!target->actionEntries_.empty()) keep = keepAlive(target);
    // Each kill takes its entry off the node's list, first to last.
    while (!target->actionEntries_.empty()) kill(*target->actionEntries_.front());
    sweep(false);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (!target) return;
    for (Entry* e : target->actionEntries_) {
        if (e->action->getTag() == tag) {
            kill(*e);
            break;
        }
    }
    sweep(false);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (!target) return nullptr;
    for (Entry* e : target->actionEntries_)
        if (e->action->getTag() == tag) return e->action.get();
    return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return target ? static_cast<int>(target->actionEntries_.size()) : 0;
}

void ActionManager::removeAll() {
    // Walked by index with the slots held: releases destroy nodes whose removals reach in here.
    ++holdSweep_;
    for (std::size_t i = 0; i < entries_.size(); ++i) kill(*entries_[i]);
    --holdSweep_;
    sweep(true);
}

void ActionManager::sweep(bool always) {
    if (passDepth_ > 0 || holdSweep_ > 0 || dead_ == 0) return;
    // Between passes a dead entry keeps only its slot; slots go once they are many.
    if (!always && dead_ * 2 <= entries_.size()) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const std::unique_ptr<Entry>& e) { return e->dead; }),
                   entries_.end());
    dead_ = 0;
}

void ActionManager::update(float dt) {
    if (passDepth_ == 0) passStartSeq_ = nextSeq_;
    ++passDepth_;
    // Actions started during the pass sit past `count` and wait for the next one.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry* e = entries_[i].get();
        if (e->dead || e->bornInFrame == frame_ || !e->target->isRunning()) continue;
        RefPtr<Node> keepTarget(e->target);
        RefPtr<Action> keepAction = e->action;
        keepAction->step(dt);
        if (!e->dead && keepAction->isDone()) {
            retire(*e);
            keepAction->stop();
        }
    }
    --passDepth_;
    if (passDepth_ == 0) releaseKilledInPass();
    sweep(false);
}

}  // namespace engine
