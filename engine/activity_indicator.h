// ActivityIndicator: a spinner that turns while started.
#pragma once

#include "engine/node.h"

namespace engine {

class ActivityIndicator : public Node {
public:
    static ActivityIndicator* create();
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    void update(float dt) override;

private:
    ActivityIndicator() = default;
    bool animating_ = false;
};

}  // namespace engine
