// Actions: timed changes run on a node (move, scale, fade, ...), composed into sequences, spawns
// and repeats. Interval actions take their start values when they start, so a fade runs from the
// node's current opacity; move-by and jump-by add only their own change each step, so other code
// can move the node at the same time.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    // ActionManager::addAction calls this at once, while stepping waits for a later pass, so start
    // values are those of the moment of adding.
    virtual void startWithTarget(Node* target);
    // Advances by dt seconds of running time.
    virtual void step(float dt) = 0;
    // Asked right after each step; once true, the manager retires the action and calls stop. A
    // removed action gets markCancelled instead.
    virtual bool isDone() const = 0;
    virtual void stop();
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    // Tags need not be unique: a lookup takes the action started first on the node. The default of
    // -1 is matched like any other tag.
    void setTag(int tag) { tag_ = tag; }
    // Set when the action was removed from its target; composites stop driving children then.
    // It reaches the actions nested inside, and a new start clears it.
    virtual void markCancelled() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

protected:
    Node* target_ = nullptr;

private:
    int tag_ = -1;
    // The manager skips removed entries by its own mark, but a composite in the middle of a step
    // can learn of the removal only from this flag.
    bool cancelled_ = false;
};

// An action of known length. update(t) sets the state at normalised time t in [0, 1].
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    // t is a position in the whole run, not an increment: 0.5 s into a 2 s action is t = 0.25.
    virtual void update(float t) = 0;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }

protected:
    // A negative length becomes 0. Zero is a normal value, passed by CallFunc and Hide among
    // others, so code must not divide by duration_ unchecked.
    explicit FiniteTimeAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
    float duration_;
    double elapsed_ = 0;
    bool firstStep_ = true;
};

using ActionInterval = FiniteTimeAction;

// Waits without touching the node: update is empty, and only the length counts for the action that
// contains it.
class DelayTime : public FiniteTimeAction {
public:
    static DelayTime* create(float seconds);
    void update(float) override {}

private:
    using FiniteTimeAction::FiniteTimeAction;
};

class CallFunc : public FiniteTimeAction {
public:
    static CallFunc* create(std::function<void()> fn);
    void update(float t) override;
    void startWithTarget(Node* target) override;

private:
    explicit CallFunc(std::function<void()> fn) : FiniteTimeAction(0), fn_(std::move(fn)) {}
    // Captured objects live as long as the action. One removed during a manager pass is let go
    // only after the pass, so the callback may remove its own action while it runs.
    std::function<void()> fn_;
    bool called_ = false;
};

// Removes its node from the parent (with clean-up), usually at the end of a sequence.
class RemoveSelf : public FiniteTimeAction {
public:
    static RemoveSelf* create();
    // Runs inside a step, where the manager holds both the node and the action, so losing the
    // parent's reference destroys neither before the step returns.
    void update(float t) override;

private:
    RemoveSelf() : FiniteTimeAction(0) {}
    bool done_ = false;
};

class Show : public FiniteTimeAction {
public:
    static Show* create();
    void update(float t) override;

private:
    Show() : FiniteTimeAction(0) {}
};

class Hide : public FiniteTimeAction {
public:
    static Hide* create();
    void update(float t) override;

private:
    Hide() : FiniteTimeAction(0) {}
};

class Sequence : public FiniteTimeAction {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        // With one argument the braces still pick the initializer_list overload, so this does not
        // call itself. No closing nullptr is accepted: A* cannot be deduced from it.
        return create({first, static_cast<FiniteTimeAction*>(rest)...});
    }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    void markCancelled() override;

private:
    explicit Sequence(const std::vector<FiniteTimeAction*>& actions);
    // Plain pointers, unlike the manager's RefPtr, so references on the children must be taken and
    // dropped by hand.
    std::vector<FiniteTimeAction*> actions_;
    std::size_t current_ = 0;
    double currentStart_ = 0;
    bool currentStarted_ = false;
};

class Spawn : public FiniteTimeAction {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        return create({first, static_cast<FiniteTimeAction*>(rest)...});
    }
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    void markCancelled() override;

private:
    explicit Spawn(const std::vector<FiniteTimeAction*>& actions);
    std::vector<FiniteTimeAction*> actions_;
    std::vector<bool> finished_;
};

class Repeat : public FiniteTimeAction {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    void markCancelled() override;

private:
    Repeat(FiniteTimeAction* action, unsigned times);
    FiniteTimeAction* inner_;
    unsigned times_;
    unsigned done_ = 0;
};

// Derives from Action, not FiniteTimeAction, as it has no length. The compiler therefore refuses
// it inside a Sequence, Spawn, Repeat or easing wrapper.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // The manager therefore never retires it by itself and never calls its stop; it runs until it
    // is removed.
    bool isDone() const override { return false; }
    void stop() override;
    void markCancelled() override;

private:
    // The action must not be null, as retain is called through it here. The reference keeps it
    // alive for later rounds.
    explicit RepeatForever(FiniteTimeAction* action) : inner_(action) { inner_->retain(); }
    FiniteTimeAction* inner_;
};

class MoveBy : public FiniteTimeAction {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float duration, const Vec2& delta) : FiniteTimeAction(duration), delta_(delta) {}
    // t is absolute, so one step's change is found against the step before: with a delta of (100,
    // 0), going from t = 0.25 to 0.5 adds (25, 0), not (50, 0).
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& end);
    void startWithTarget(Node* target) override;

private:
    // The delta depends on where the node stands at the start, so it is zero until then: from (30,
    // 0) to an end of (100, 0) it comes to (70, 0). The inherited update cannot see end_.
    MoveTo(float duration, const Vec2& end) : MoveBy(duration, {}), end_(end) {}
    Vec2 end_;
};

class JumpBy : public FiniteTimeAction {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy(float duration, const Vec2& delta, float height, int jumps)
        : FiniteTimeAction(duration), delta_(delta), height_(height), jumps_(jumps) {}
    Vec2 delta_, start_, previous_;
    float height_;
    int jumps_;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& end, float height, int jumps);
    void startWithTarget(Node* target) override;

private:
    JumpTo(float duration, const Vec2& end, float height, int jumps)
        : JumpBy(duration, {}, height, jumps), end_(end) {}
    Vec2 end_;
};

class ScaleTo : public FiniteTimeAction {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ScaleTo(float duration, float sx, float sy)
        : FiniteTimeAction(duration), endX_(sx), endY_(sy) {}
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

class ScaleBy : public FiniteTimeAction {
public:
    static ScaleBy* create(float duration, float scale);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    ScaleBy(float duration, float s) : FiniteTimeAction(duration), by_(s) {}
    float by_, startX_ = 1, startY_ = 1;
};

class RotateBy : public FiniteTimeAction {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateBy(float duration, float d) : FiniteTimeAction(duration), by_(d) {}
    float by_, start_ = 0;
};

class RotateTo : public FiniteTimeAction {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    RotateTo(float duration, float d) : FiniteTimeAction(duration), end_(d) {}
    float end_, start_ = 0;
};

// Fades run from the node's opacity when they start.
class FadeTo : public FiniteTimeAction {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    FadeTo(float duration, std::uint8_t o) : FiniteTimeAction(duration), end_(o) {}
    // The difference of two bytes is an int and may be negative: from 200 to 50 it is -150, which
    // stored back in a byte would turn into 106.
    std::uint8_t start_ = 255, end_;
};

// Starts at the opacity the node already has, since startWithTarget is inherited; to fade from
// nothing, set the node to 0 before the start.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);

private:
    using FadeTo::FadeTo;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);

private:
    using FadeTo::FadeTo;
};

class TintTo : public FiniteTimeAction {
public:
    static TintTo* create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    TintTo(float duration, Color3B c) : FiniteTimeAction(duration), end_(c) {}
    Color3B start_, end_;
};

class Blink : public FiniteTimeAction {
public:
    static Blink* create(float duration, int blinks);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    Blink(float duration, int blinks) : FiniteTimeAction(duration), blinks_(blinks) {}
    int blinks_;
    bool originalVisible_ = true;
};

// Turns a node about its vertical axis; headless it keeps the angles, drawn as a horizontal squash.
class OrbitCamera : public FiniteTimeAction {
public:
    // The constructor takes no radius, so only the angles are kept. The first angles come from the
    // caller, not from the node.
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ,
                               float deltaAngleZ, float angleX, float deltaAngleX);
    void update(float t) override;

private:
    OrbitCamera(float duration, float z, float dz, float x, float dx)
        : FiniteTimeAction(duration), z_(z), dz_(dz), x_(x), dx_(dx) {}
    float z_, dz_, x_, dx_;
};

// Easing wrappers: the inner action sees the eased time.
class ActionEase : public FiniteTimeAction {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    void markCancelled() override;

protected:
    ActionEase(FiniteTimeAction* inner, std::function<float(float)> curve);
    FiniteTimeAction* inner_;
    // Maps time to time: a curve giving 0.25 at 0.5 has a move of 100 only 25 along at half time.
    // The type does not limit results to [0, 1], so the inner update may get values outside it.
    std::function<float(float)> curve_;
};

// Each fixed curve becomes a type that differs from the others only in create. The macro is
// undefined below, so it does not reach the files that include this header.
#define ENGINE_DECLARE_EASE(Name)                      \
    class Name : public ActionEase {                   \
    public:                                            \
        static Name* create(FiniteTimeAction* action); \
                                                       \
    private:                                           \
        using ActionEase::ActionEase;                  \
    };
ENGINE_DECLARE_EASE(EaseBackIn)
ENGINE_DECLARE_EASE(EaseBackOut)
ENGINE_DECLARE_EASE(EaseBackInOut)
ENGINE_DECLARE_EASE(EaseBounceOut)
ENGINE_DECLARE_EASE(EaseBounceIn)
ENGINE_DECLARE_EASE(EaseSineIn)
ENGINE_DECLARE_EASE(EaseSineOut)
ENGINE_DECLARE_EASE(EaseSineInOut)
ENGINE_DECLARE_EASE(EaseElasticOut)
#undef ENGINE_DECLARE_EASE

class EaseIn : public ActionEase {
public:
    // No field holds the rate, so it has to live inside the curve_ function made for this action.
    static EaseIn* create(FiniteTimeAction* action, float rate);

private:
    using ActionEase::ActionEase;
};

class EaseOut : public ActionEase {
public:
    static EaseOut* create(FiniteTimeAction* action, float rate);

private:
    using ActionEase::ActionEase;
};

}  // namespace engine
