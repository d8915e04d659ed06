// ActionManager: runs every node's actions once per frame, in the order they were started. Actions
// of a node that is not running wait. A callback may stop, remove or destroy anything, its own
// node included: the pass works on a snapshot and keeps the node alive while its action steps.
#pragma once

#include <memory>
#include <vector>

#include "engine/ref.h"

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int getNumberOfRunningActionsInTarget(const Node* target) const;
    void removeAll();

    void update(float dt);

private:
    struct Entry {
        RefPtr<Action> action;
        Node* target = nullptr;
        bool started = false;
        bool dead = false;
    };
    void kill(Entry& e);
    void sweep();

    std::vector<std::shared_ptr<Entry>> entries_;
    int passDepth_ = 0;
};

}  // namespace engine
