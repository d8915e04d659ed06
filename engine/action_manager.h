// ActionManager: runs every node's actions once per frame, in the order they were started. Actions
// of a node that is not running wait. A callback may stop, remove or destroy anything, its own
// node included: the pass walks the entries by index, erases nothing until it ends (the removed are
// only marked) and keeps the node alive while its action steps. Each node's actions are indexed.
// Removals hold the slots while they walk and keep the node they empty alive until they are done,
// so an action whose release destroys nodes (that node among them) is let go safely.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/ref.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int getNumberOfRunningActionsInTarget(const Node* target) const;
    void removeAll();

    void update(float dt);
    // An action started inside a frame (or by input delivered for the coming frame) first steps
    // in the frame after, as the scheduler's timers do.
    void openFrame() {
        ++frame_;
        frameOpen_ = true;
    }
    void closeFrame() { frameOpen_ = false; }
    void setInputPhase(bool on) { inputPhase_ = on; }

    // The record of one started action; each node files its own, so none is ever searched for.
    struct Entry;

private:
    void kill(Entry& e);
    // Marks an entry dead and drops it from its target's index.
    void retire(Entry& e);
    // Lets go of the actions of entries that died during the pass just ended, in the order they
    // would have gone with the pass's own copy of the entries.
    void releaseKilledInPass();
    void sweep(bool always);

    std::vector<std::unique_ptr<Entry>> entries_;
    std::size_t dead_ = 0;
    std::vector<Entry*> killedInPass_;
    unsigned long long nextSeq_ = 0, passStartSeq_ = 0;
    int passDepth_ = 0;
    int holdSweep_ = 0;
    unsigned long frame_ = 0;
    bool frameOpen_ = false;
    bool inputPhase_ = false;
};

struct ActionManager::Entry {
    RefPtr<Action> action;
    Node* target = nullptr;
    bool started = false;
    bool dead = false;
    unsigned long bornInFrame = 0;
    unsigned long long seq = 0;  // starting order
};

}  // namespace engine
