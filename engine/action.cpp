/*
 * Drives timed changes on a Node: startWithTarget binds an action and rewinds it, step feeds it
 * frame time, and stop ends it. Finite actions turn elapsed seconds into progress from 0 to 1, and
 * update writes the matching position, scale, colour or other property. Sequence, Spawn, Repeat
 * and the easing wrappers retain their children and pass progress straight to the child's update,
 * while RepeatForever drives its child through step. A callback inside a child can cancel or
 * release the running tree, so the composites that loop over children hold a reference to
 * themselves and check for cancellation before going on.
 */
#include "engine/action.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"

namespace engine {

namespace {
// Slack in seconds for comparing times. Summed frame times can land just short of a duration, and
// without it an action at 0.9999999 of 1 second would need one more frame to finish.
constexpr double kTimeEpsilon = 1e-6;
constexpr float kPi = 3.14159265358979f;

// Puts a new action in the autorelease pool before handing it out, so a caller that wants to keep
// it must retain it. The composites below do so for their children.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

// Does not clamp t: values below 0 or above 1 extrapolate, which is how overshooting easing curves
// carry a property past its end value.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
}  // namespace

// ---- Action

void Action::startWithTarget(Node* target) {
    target_ = target;
    cancelled_ = false;  // an action run again after a stop plays afresh
}
void Action::stop() {}

// ---- FiniteTimeAction

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Rewinding the clock lets one object be played again. RepeatForever depends on this, because
    // isDone would otherwise stay true after the first pass.
    elapsed_ = 0;
    firstStep_ = true;
}

// Time is added before progress is worked out, so the first update already includes dt: with a
// duration of 2 and frames of 0.5, progress runs 0.25, 0.5, 0.75, 1. elapsed_ is not capped at the
// duration, which leaves the overshoot for RepeatForever to read.
void FiniteTimeAction::step(float dt) {
    elapsed_ += dt;
    firstStep_ = false;
    if (duration_ <= 0) {
        // With no duration there is nothing to divide by, so the action jumps straight to its end
        // state.
        update(1);
        return;
    }
    // Uses the same test as isDone, so the step that makes the action done also delivers a
    // progress of exactly 1, which the end branches in the updates below test for.
    double t = elapsed_ + kTimeEpsilon >= duration_ ? 1.0 : elapsed_ / duration_;
    update(static_cast<float>(std::min(1.0, std::max(0.0, t))));
}

bool FiniteTimeAction::isDone() const {
    // A zero-length action counts as done only after one step. Judged by elapsed time alone it
    // would be done before its effect had run.
    if (duration_ <= 0) return !firstStep_;
    return elapsed_ + kTimeEpsilon >= duration_;
}

// ---- Instants

DelayTime* DelayTime::create(float seconds) {
    return autoreleased(new DelayTime(seconds));
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    return autoreleased(new CallFunc(std::move(fn)));
}
void CallFunc::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Cleared at every start, so the callback fires once per run and again on each pass of a
    // repeat.
    called_ = false;
}
void CallFunc::update(float) {
    if (called_) return;
    // Set before the call, so an update re-entered from the callback cannot fire it twice.
    called_ = true;
    if (fn_) {
        auto fn = fn_;  // the callback may destroy this action
        fn();
    }
}

RemoveSelf* RemoveSelf::create() {
    return autoreleased(new RemoveSelf());
}
void RemoveSelf::update(float) {
    if (done_ || !target_) return;
    // Set before the removal, so a nested update returns at the check above. No member is touched
    // after the removal call.
    done_ = true;
    target_->removeFromParentAndCleanup(true);
}

Show* Show::create() {
    return autoreleased(new Show());
}
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Hide* Hide::create() {
    return autoreleased(new Hide());
}
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

// ---- Sequence

static float totalDuration(const std::vector<FiniteTimeAction*>& actions) {
    float d = 0;
    for (auto* a : actions) d += a->getDuration();
    return d;
}

Sequence::Sequence(const std::vector<FiniteTimeAction*>& actions)
    : FiniteTimeAction(totalDuration(actions)), actions_(actions) {
    // Children usually arrive autoreleased, so the sequence holds its own reference to them until
    // its destructor.
    for (auto* a : actions_) a->retain();
}
Sequence::~Sequence() {
    for (auto* a : actions_) a->release();
}
Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> list;
    // Nulls are dropped here because the constructor dereferences every entry. An empty list gives
    // a zero duration and is done after its first step.
    for (auto* a : actions)
        if (a) list.push_back(a);
    return autoreleased(new Sequence(list));
}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // No child is started here. Each one starts when update reaches it, so it reads its starting
    // values from where the previous child left the node.
    current_ = 0;
    currentStart_ = 0;
    currentStarted_ = false;
}

// Turns overall progress into local progress for the current child, finishing as many children as
// the time covers. With children of 1 and 2 seconds, t = 0.5 means now = 1.5: the first gets 1 and
// is stopped, then the second starts with local 0.5 and gets 0.25.
void Sequence::update(float t) {
    // A child's callback may drop the last outside reference to this sequence; this one keeps the
    // members valid until the loop ends.
    RefPtr<Action> keep(this);
    double now = duration_ <= 0 ? 0 : static_cast<double>(t) * duration_;
    if (t >= 1) now = duration_ + 1.0;  // make sure every child completes on the last step
    while (current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        double local = now - currentStart_;
        float d = a->getDuration();
        // A zero-length child finishes in the same update that reaches it, and the test on d also
        // keeps the division below away from zero.
        bool finishes = d <= 0 || local + kTimeEpsilon >= d;
        a->update(finishes ? 1.0f : static_cast<float>(local / d));
        // Returns before the index moves, so the child that was running stays current and stop can
        // still reach it.
        if (isCancelled()) return;
        if (!finishes) break;
        a->stop();
        // Advances by the child's own duration rather than to now, so time left over from a long
        // frame counts towards the next child.
        currentStart_ += d;
        ++current_;
        currentStarted_ = false;
    }
}

void Sequence::markCancelled() {
    FiniteTimeAction::markCancelled();
    // The mark has to reach all levels, because a nested composite checks only its own flag inside
    // its loop.
    for (auto* a : actions_) a->markCancelled();
}

void Sequence::stop() {
    // Only a child in progress needs stopping: finished ones were stopped in update and later ones
    // have not started.
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    FiniteTimeAction::stop();
}

// ---- Spawn

static float longestDuration(const std::vector<FiniteTimeAction*>& actions) {
    float d = 0;
    for (auto* a : actions) d = std::max(d, a->getDuration());
    return d;
}

Spawn::Spawn(const std::vector<FiniteTimeAction*>& actions)
    : FiniteTimeAction(longestDuration(actions)), actions_(actions) {
    for (auto* a : actions_) a->retain();
}
Spawn::~Spawn() {
    for (auto* a : actions_) a->release();
}
Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    std::vector<FiniteTimeAction*> list;
    for (auto* a : actions)
        if (a) list.push_back(a);
    return autoreleased(new Spawn(list));
}
void Spawn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Sizes the flags and clears them for a replay. Before the first start the list is empty,
    // which is why stop checks its size.
    finished_.assign(actions_.size(), false);
    for (auto* a : actions_) a->startWithTarget(target);
}
// All children share one clock. With children of 1 and 4 seconds, t = 0.5 means now = 2: the first
// gets 1 and is stopped, the second gets 0.5.
void Spawn::update(float t) {
    RefPtr<Action> keep(this);
    double now = static_cast<double>(t) * duration_;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        float d = a->getDuration();
        // The test on t completes every remaining child on the last step, whatever rounding did to
        // now.
        bool finishes = t >= 1 || d <= 0 || now + kTimeEpsilon >= d;
        a->update(finishes ? 1.0f : static_cast<float>(now / d));
        if (isCancelled()) return;
        if (finishes) {
            finished_[i] = true;
            a->stop();
        }
    }
}
void Spawn::markCancelled() {
    FiniteTimeAction::markCancelled();
    for (auto* a : actions_) a->markCancelled();
}
void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
    FiniteTimeAction::stop();
}

// ---- Repeat

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : FiniteTimeAction(action->getDuration() * static_cast<float>(times)),
      inner_(action),
      times_(times) {
    inner_->retain();
}
Repeat::~Repeat() {
    inner_->release();
}
// The action must not be null, as the constructor reads its duration to work out the total.
Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return autoreleased(new Repeat(action, times));
}
void Repeat::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = 0;
    inner_->startWithTarget(target);
}
// Splits the total time into passes. With a 2 second body run 3 times, t = 0.5 means now = 3: the
// first pass completes, and the second has local 1 and gets 0.5.
void Repeat::update(float t) {
    RefPtr<Action> keep(this);
    double d = inner_->getDuration();
    double now = static_cast<double>(t) * duration_;
    while (done_ < times_) {
        // Multiplying by the pass count, rather than adding up durations, keeps rounding errors
        // from building up over many passes.
        double local = now - d * done_;
        bool finishes = t >= 1 || d <= 0 || local + kTimeEpsilon >= d;
        inner_->update(finishes ? 1.0f : static_cast<float>(local / d));
        if (isCancelled()) return;
        if (!finishes) break;
        inner_->stop();
        ++done_;
        // Restarting makes the body read its starting values again, so a repeated MoveBy adds up.
        // After the last pass it is left stopped, which stop relies on.
        if (done_ < times_) inner_->startWithTarget(target_);
    }
}
void Repeat::markCancelled() {
    FiniteTimeAction::markCancelled();
    inner_->markCancelled();
}
void Repeat::stop() {
    if (done_ < times_) inner_->stop();
    FiniteTimeAction::stop();
}

// ---- RepeatForever

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    return autoreleased(new RepeatForever(action));
}
RepeatForever::~RepeatForever() {
    inner_->release();
}
void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}
void RepeatForever::step(float dt) {
    RefPtr<Action> keep(this);
    inner_->step(dt);
    // Must come before the restart, because startWithTarget would clear the body's cancelled mark
    // and set it going again.
    if (isCancelled()) return;
    if (inner_->isDone()) {
        // Read before the restart, which sets elapsed time back to 0. A 1 second body that reached
        // 1.05 begins its next pass at 0.05. At most one restart happens per call, so a larger
        // surplus stays in the body's clock for the next frame.
        double over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        // Carry the overshoot so a loop keeps its period; a zero-length body runs once a frame.
        if (over > 0 && inner_->getDuration() > 0) inner_->step(static_cast<float>(over));
    }
}
void RepeatForever::markCancelled() {
    Action::markCancelled();
    inner_->markCancelled();
}
void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

// ---- Moves

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return autoreleased(new MoveBy(duration, delta));
}
void MoveBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Keep what others moved meanwhile: only this action's own change is applied.
    Vec2 current = target_->getPosition();
    // Any difference from the last written position came from elsewhere and is folded into the
    // start. With a delta of 100 from 0, t = 0.5 writes 50; if other code then pushes the node to
    // 60, the start becomes 10 and t = 0.6 writes 70. This also lets two moves run on one node
    // together.
    start_ = start_ + (current - previous_);
    Vec2 next = start_ + delta_ * t;
    target_->setPosition(next);
    previous_ = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& end) {
    return autoreleased(new MoveTo(duration, end));
}
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // The delta is worked out afresh at each start, so a second pass from the end point moves by
    // zero. Pushes from elsewhere during the move shift the landing point by the same amount.
    delta_ = end_ - target->getPosition();
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return autoreleased(new JumpBy(duration, delta, height, jumps));
}
void JumpBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
void JumpBy::update(float t) {
    if (!target_) return;
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
    if (t >= 1) frac = 0;
    // The parabola is 0 at both ends of a jump and reaches height_ halfway: with 2 jumps and a
    // height of 80, t = 0.25 gives frac = 0.5 and 4 * 80 * 0.25 = 80. The straight-line rise or
    // fall of delta_.y is added on top.
    float y = height_ * 4 * frac * (1 - frac) + delta_.y * t;
    float x = delta_.x * t;
    Vec2 current = target_->getPosition();
    start_ = start_ + (current - previous_);
    Vec2 next = start_ + Vec2(x, y);
    target_->setPosition(next);
    previous_ = next;
}

JumpTo* JumpTo::create(float duration, const Vec2& end, float height, int jumps) {
    return autoreleased(new JumpTo(duration, end, height, jumps));
}
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

// ---- Scale, rotate, fade, tint

ScaleTo* ScaleTo::create(float duration, float scale) {
    return autoreleased(new ScaleTo(duration, scale, scale));
}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return autoreleased(new ScaleTo(duration, sx, sy));
}
void ScaleTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1)
        target_->setScale(endX_, endY_);  // exactly the target, callers compare with it
    else
        target_->setScale(lerp(startX_, endX_, t), lerp(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return autoreleased(new ScaleBy(duration, scale));
}
void ScaleBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleBy::update(float t) {
    if (!target_) return;
    // The factor applies to the scale found at the start, so a node at 2 with a factor of 1.5 ends
    // at 3, and repeated passes compound.
    target_->setScale(lerp(startX_, startX_ * by_, t), lerp(startY_, startY_ * by_, t));
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return autoreleased(new RotateBy(duration, degrees));
}
void RotateBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    // Computed from the starting angle, so unlike MoveBy it overwrites a rotation set by other
    // code during the run.
    if (target_) target_->setRotation(start_ + by_ * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return autoreleased(new RotateTo(duration, degrees));
}
void RotateTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateTo::update(float t) {
    // Interpolates the raw angles without seeking the shorter way round: from 350 to 10 the node
    // turns back through 180.
    if (target_) target_->setRotation(t >= 1 ? end_ : lerp(start_, end_, t));
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    return autoreleased(new FadeTo(duration, opacity));
}
void FadeTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!target_) return;
    float o = lerp(start_, end_, t);
    // An overshooting curve can push the value outside a byte, and 300 would wrap to 44 without
    // the clamp.
    target_->setOpacity(static_cast<std::uint8_t>(std::lround(std::clamp(o, 0.0f, 255.0f))));
}
FadeIn* FadeIn::create(float duration) {
    return autoreleased(new FadeIn(duration, 255));
}
FadeOut* FadeOut::create(float duration) {
    return autoreleased(new FadeOut(duration, 0));
}

TintTo* TintTo::create(float duration, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return autoreleased(new TintTo(duration, Color3B(r, g, b)));
}
void TintTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getColor();
}
void TintTo::update(float t) {
    if (!target_) return;
    auto mix = [t](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(lerp(a, b, t)));
    };
    target_->setColor(Color3B(mix(start_.r, end_.r), mix(start_.g, end_.g), mix(start_.b, end_.b)));
}

Blink* Blink::create(float duration, int blinks) {
    return autoreleased(new Blink(duration, blinks));
}
void Blink::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    originalVisible_ = target->isVisible();
}
void Blink::update(float t) {
    if (!target_) return;
    if (t >= 1) {
        target_->setVisible(originalVisible_);
        return;
    }
    float slice = 1.0f / static_cast<float>(std::max(1, blinks_));
    // Each slice is hidden for its first half and visible for its second. With 2 blinks the slice
    // is 0.5, so the node is hidden up to t = 0.25 and shown until 0.5.
    target_->setVisible(std::fmod(t, slice) > slice / 2);
}
void Blink::stop() {
    // A blink cut short during a hidden half would otherwise leave the node invisible.
    if (target_) target_->setVisible(originalVisible_);
    FiniteTimeAction::stop();
}

OrbitCamera* OrbitCamera::create(float duration, float, float, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    return autoreleased(new OrbitCamera(duration, angleZ, deltaAngleZ, angleX, deltaAngleX));
}
void OrbitCamera::update(float t) {
    if (!target_) return;
    float z = z_ + dz_ * t;
    float x = x_ + dx_ * t;
    target_->setOrbitAngles(z, x);
    // Narrows the node as it turns: the factor is 1 when face on, 0.5 at 60 degrees and about 0 at
    // 90. The absolute value keeps it from going negative past the edge.
    target_->setTurnSquash(std::fabs(std::cos(z * kPi / 180.0f)));
}

// ---- Easing

ActionEase::ActionEase(FiniteTimeAction* inner, std::function<float(float)> curve)
    : FiniteTimeAction(inner->getDuration()), inner_(inner), curve_(std::move(curve)) {
    inner_->retain();
}
ActionEase::~ActionEase() {
    inner_->release();
}
void ActionEase::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    inner_->startWithTarget(target);
}
void ActionEase::update(float t) {
    // The curve is bypassed at the end so the inner action gets exactly 1 despite rounding. Before
    // that its result is passed on unclamped and may lie outside 0 to 1.
    inner_->update(t >= 1 ? 1.0f : curve_(t));
}
void ActionEase::markCancelled() {
    FiniteTimeAction::markCancelled();
    inner_->markCancelled();
}
void ActionEase::stop() {
    inner_->stop();
    FiniteTimeAction::stop();
}

namespace {
// Pulls back before moving forward: t = 0.5 gives about -0.088.
float backIn(float t) {
    const float s = 1.70158f;
    return t * t * ((s + 1) * t - s);
}
// The mirror image of backIn, overshooting before it settles: t = 0.5 gives about 1.088.
float backOut(float t) {
    const float s = 1.70158f;
    t -= 1;
    return t * t * ((s + 1) * t + s) + 1;
}
// Joins a half-size backIn to a half-size backOut; both halves meet at 0.5 when t is 0.5.
float backInOut(float t) {
    const float s = 1.70158f * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}
// Four parabolas that meet at 1, like a dropped ball hitting the ground. The rebounds shrink,
// falling back to 0.75, 0.9375 and 0.984375 at their middles.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float elasticOut(float t) {
    // The formula gives about 1.0005 at t = 1, so the end points are returned as they are.
    if (t <= 0 || t >= 1) return t;
    const float period = 0.3f;
    return std::pow(2.0f, -10 * t) * std::sin((t - period / 4) * kPi * 2 / period) + 1;
}
}  // namespace

EaseBackIn* EaseBackIn::create(FiniteTimeAction* a) {
    return autoreleased(new EaseBackIn(a, backIn));
}
EaseBackOut* EaseBackOut::create(FiniteTimeAction* a) {
    return autoreleased(new EaseBackOut(a, backOut));
}
EaseBackInOut* EaseBackInOut::create(FiniteTimeAction* a) {
    return autoreleased(new EaseBackInOut(a, backInOut));
}
EaseBounceOut* EaseBounceOut::create(FiniteTimeAction* a) {
    return autoreleased(new EaseBounceOut(a, bounceOut));
}
EaseBounceIn* EaseBounceIn::create(FiniteTimeAction* a) {
    // Runs the bounce backwards by flipping both time and value, which puts the small bounces
    // first.
    return autoreleased(new EaseBounceIn(a, [](float t) { return 1 - bounceOut(1 - t); }));
}
EaseSineIn* EaseSineIn::create(FiniteTimeAction* a) {
    return autoreleased(new EaseSineIn(a, [](float t) { return 1 - std::cos(t * kPi / 2); }));
}
EaseSineOut* EaseSineOut::create(FiniteTimeAction* a) {
    return autoreleased(new EaseSineOut(a, [](float t) { return std::sin(t * kPi / 2); }));
}
EaseSineInOut* EaseSineInOut::create(FiniteTimeAction* a) {
    return autoreleased(new EaseSineInOut(a, [](float t) { return -(std::cos(kPi * t) - 1) / 2; }));
}
EaseElasticOut* EaseElasticOut::create(FiniteTimeAction* a) {
    return autoreleased(new EaseElasticOut(a, elasticOut));
}
EaseIn* EaseIn::create(FiniteTimeAction* a, float rate) {
    // A rate above 1 starts slowly: with rate 2, t = 0.5 gives 0.25. The rate is captured by value
    // because the curve runs long after create returns.
    return autoreleased(new EaseIn(a, [rate](float t) { return std::pow(t, rate); }));
}
EaseOut* EaseOut::create(FiniteTimeAction* a, float rate) {
    // Using the reciprocal makes a rate above 1 start fast: with rate 2, t = 0.5 gives about 0.71.
    // The rate must not be zero.
    return autoreleased(new EaseOut(a, [rate](float t) { return std::pow(t, 1 / rate); }));
}

}  // namespace engine
