/*
 * Steps the game one iteration at a time and moves scenes on and off the stage. A requested scene
 * waits in pending_ with a reference held; applyPendingScene hands that reference to running_, or
 * to transition_ when the request is a fade. Once a fade's time is up, tickTransition retires the
 * outgoing scene and turns input back on. Each scene pointer owns one reference, so handing it to
 * another pointer needs no retain, while dropping it needs a release.
 */
#include "engine/director.h"

#include "engine/action_manager.h"
#include "engine/event_dispatcher.h"
#include "engine/particle_file_cache.h"
#include "engine/ref.h"
#include "engine/scene.h"
#include "engine/scheduler.h"
#include "engine/texture_cache.h"
#include "engine/transition.h"
#include "engine/view.h"

namespace engine {

namespace {
Director* instance = nullptr;
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Director* Director::getInstance() {
    if (!instance) instance = new Director();
    return instance;
}

Director* Director::peekInstance() {
    return instance;
}

void Director::destroyInstance() {
    if (!instance) return;
    // The pointer stays set while the destructor runs, so teardown code that asks for the director
    // gets this one instead of creating another.
    delete instance;
    instance = nullptr;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actions_(std::make_unique<ActionManager>()),
      dispatcher_(std::make_unique<EventDispatcher>()),
      textures_(std::make_unique<TextureCache>()),
      particleFiles_(std::make_unique<ParticleFileCache>()) {}

Director::~Director() {
    // Scenes go first, while the managers they unregister from still exist.
    if (transition_) {
        transition_->release();
        transition_ = nullptr;
    }
    if (pending_) {
        Scene* p = pending_;
        pending_ = nullptr;
        p->release();
    }
    if (transitionOut_) retire(transitionOut_), transitionOut_ = nullptr;
    if (running_) retire(running_), running_ = nullptr;
    AutoreleasePool::drain();
    actions_->removeAll();
    scheduler_->unscheduleAll();
    dispatcher_->removeAllEventListeners();
    AutoreleasePool::drain();
    if (view_) view_->release();
    textures_->removeAllTextures();
}

void Director::setOpenGLView(View* view) {
    if (view == view_) return;
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : Size();
}
Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2();
}
Size Director::getWinSize() const {
    return getVisibleSize();
}

void Director::runWithScene(Scene* scene) {
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    // Retained before the old request is released, so asking for the same scene twice cannot drop
    // its last reference in between.
    scene->retain();
    if (pending_) pending_->release();
    pending_ = scene;
}

float Director::getTransitionProgress() const {
    if (!transition_ || transition_->getDuration() <= 0) return 0;
    double p = transitionElapsed_ / transition_->getDuration();
    return static_cast<float>(p > 1 ? 1 : p);
}

void Director::stopAnimation() {
    if (!animating_) return;
    animating_ = false;
    for (auto o : observers_)
        if (o.loop) o.loop(false);
}

void Director::startAnimation() {
    if (animating_) return;
    animating_ = true;
    skipNextDelta_ = true;
    for (auto o : observers_)
        if (o.loop) o.loop(true);
}

void Director::end() {
    if (ended_) return;
    ended_ = true;
    for (auto o : observers_)
        if (o.end) o.end();
}

void Director::mainLoop(float dt) {
    if (ended_) {
        AutoreleasePool::drain();
        return;
    }
    if (animating_) {
        // A dt of 10 seconds after a pause becomes 0: the iteration still runs and counts in
        // frames_, but no time passes for actions, timers or a fade.
        if (skipNextDelta_) {
            dt = 0;
            skipNextDelta_ = false;
        }
        scheduler_->openFrame();
        actions_->openFrame();
        actions_->update(dt);
        scheduler_->update(dt);
        actions_->closeFrame();
        scheduler_->closeFrame();
        // The fade ticks before requests are applied, so a scene requested during a fade takes the
        // stage in the iteration that ends it, and a fade started here gets its first dt in the
        // next one.
        tickTransition(dt);
        applyPendingScene();
        if (renderer_) renderer_->render();
        ++frames_;
    }
    AutoreleasePool::drain();
}

void Director::notifyScene(SceneEvent e, Scene* s) {
    // Callbacks may add or remove observers; one removed midway still hears this event.
    auto snapshot = observers_;
    for (auto& o : snapshot)
        if (o.scene) o.scene(e, s);
}

void Director::retire(Scene* scene) {
    notifyScene(SceneEvent::Exit, scene);
    scene->exitTransitionDidStartTree();
    scene->exitTree();
    scene->cleanupTree();
    scene->release();
}

void Director::applyPendingScene() {
    if (!pending_ || transition_) return;
    Scene* next = pending_;
    pending_ = nullptr;
    if (auto* fade = dynamic_cast<TransitionFade*>(next)) {
        Scene* in = fade->getInScene();
        if (!in) {
            next->release();
            return;
        }
        // This reference is for running_, as the fade itself is released when it ends.
        in->retain();
        transitionOut_ = running_;
        if (transitionOut_) transitionOut_->exitTransitionDidStartTree();
        transition_ = fade;  // keeps the reference pending_ held
        transitionElapsed_ = 0;
        running_ = in;
        dispatcher_->setEnabled(false);
        notifyScene(SceneEvent::Enter, in);
        in->enterTree();
        return;
    }
    Scene* old = running_;
    // Exit code of the old scene sees no running scene; unlike in a fade, the old one leaves
    // before the next enters.
    running_ = nullptr;
    if (old) retire(old);
    running_ = next;
    notifyScene(SceneEvent::Enter, next);
    next->enterTree();
    if (running_ == next) next->enterTransitionDidFinishTree();
}

void Director::tickTransition(float dt) {
    if (!transition_) return;
    transitionElapsed_ += dt;
    // The epsilon absorbs rounding in the summed steps: 0.4999995 of a 0.5 second fade counts as
    // finished instead of costing another frame.
    if (transitionElapsed_ + kTimeEpsilon < transition_->getDuration()) return;
    Scene* out = transitionOut_;
    transitionOut_ = nullptr;
    if (out) retire(out);
    TransitionFade* fade = transition_;
    transition_ = nullptr;
    fade->release();
    // Input is on again before the finish callbacks run, so they see the stage in its normal
    // state.
    dispatcher_->setEnabled(true);
    if (running_) running_->enterTransitionDidFinishTree();
}

int Director::addSceneObserver(std::function<void(SceneEvent, Scene*)> observer) {
    // All observer kinds draw ids from one counter, so removeObserver needs only the id; the
    // callbacks left null are skipped when notifying.
    observers_.push_back({nextObserver_, std::move(observer), nullptr, nullptr});
    return nextObserver_++;
}

int Director::addLoopObserver(std::function<void(bool)> observer) {
    observers_.push_back({nextObserver_, nullptr, std::move(observer), nullptr});
    return nextObserver_++;
}

int Director::addEndObserver(std::function<void()> observer) {
    observers_.push_back({nextObserver_, nullptr, nullptr, std::move(observer)});
    return nextObserver_++;
}

void Director::removeObserver(int id) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        if (it->id == id) {
            // Erasing invalidates the iterator, so the search must end here.
            observers_.erase(it);
            return;
        }
    }
}

}  // namespace engine
