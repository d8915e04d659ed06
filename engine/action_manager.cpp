#include "engine/action_manager.h"

#include <algorithm>

#include "engine/action.h"
#include "engine/node.h"

namespace engine {

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    auto e = std::make_shared<Entry>();
    e->action = action;
    e->target = target;
    // Start values are taken now, as a caller setting up a node expects; stepping waits for the
    // node.
    action->startWithTarget(target);
    e->started = true;
    e->bornInFrame = frameOpen_ ? frame_ : (inputPhase_ ? frame_ + 1 : 0);
    entries_.push_back(e);
}

void ActionManager::kill(Entry& e) {
    if (e.dead) return;
    e.dead = true;
    e.action->markCancelled();
}

void ActionManager::removeAction(Action* action) {
    for (auto& e : entries_)
        if (!e->dead && e->action.get() == action) kill(*e);
    sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    for (auto& e : entries_)
        if (!e->dead && e->target == target) kill(*e);
    sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    for (auto& e : entries_) {
        if (!e->dead && e->target == target && e->action->getTag() == tag) {
            kill(*e);
            break;
        }
    }
    sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    for (auto& e : entries_)
        if (!e->dead && e->target == target && e->action->getTag() == tag) return e->action.get();
    return nullptr;
}

int ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    int n = 0;
    for (auto& e : entries_)
        if (!e->dead && e->target == target) ++n;
    return n;
}

void ActionManager::removeAll() {
    for (auto& e : entries_) kill(*e);
    sweep();
}

void ActionManager::sweep() {
    if (passDepth_ > 0) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const std::shared_ptr<Entry>& e) { return e->dead; }),
                   entries_.end());
}

void ActionManager::update(float dt) {
    ++passDepth_;
    auto snapshot = entries_;
    for (auto& e : snapshot) {
        if (e->dead || e->bornInFrame == frame_ || !e->target->isRunning()) continue;
        RefPtr<Node> keepTarget(e->target);
        RefPtr<Action> keepAction = e->action;
        keepAction->step(dt);
        if (!e->dead && keepAction->isDone()) {
            e->dead = true;
            keepAction->stop();
        }
    }
    --passDepth_;
    sweep();
}

}  // namespace engine
