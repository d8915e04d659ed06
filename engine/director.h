// Director: runs the main loop. Each iteration advances actions, then per-frame updates, then
// timers, applies a pending scene change, draws, and drains the autorelease pool. Scene changes
// are deferred to that point (the last request wins), so a callback may ask for one safely.
// A stopped loop runs nothing but still lets input through; the time it was stopped never counts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class ParticleFileCache;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;
class TransitionFade;
class View;

// Something that draws the running scene once per frame (the desktop window; nothing headless).
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render() = 0;
};

enum class SceneEvent { Enter, Exit };

class Director {
public:
    static Director* getInstance();
    // The instance if one exists, without creating it.
    static Director* peekInstance();
    // Tears everything down (scenes, timers, listeners, textures): a fresh process for tests.
    static void destroyInstance();

    void setOpenGLView(View* view);
    View* getOpenGLView() const { return view_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const;

    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // The scene on stage; during a fade, the incoming one.
    Scene* getRunningScene() const { return running_; }
    // The outgoing scene while a fade runs, else null.
    Scene* getTransitionOutScene() const { return transitionOut_; }
    bool isInTransition() const { return transition_ != nullptr; }
    // 0 to 1 through the current fade.
    float getTransitionProgress() const;
    TransitionFade* getTransition() const { return transition_; }
    bool hasPendingScene() const { return pending_ != nullptr; }

    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    void end();
    bool isEnded() const { return ended_; }

    // One main-loop iteration of dt seconds.
    void mainLoop(float dt);
    unsigned long getTotalFrames() const { return frames_; }

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actions_.get(); }
    EventDispatcher* getEventDispatcher() const { return dispatcher_.get(); }
    TextureCache* getTextureCache() const { return textures_.get(); }
    // The particle files read so far, kept as long as the director: each is read once a run.
    ParticleFileCache* getParticleFileCache() const { return particleFiles_.get(); }

    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }

    // Observers of scenes entering and leaving the stage, and of the loop stopping or starting.
    int addSceneObserver(std::function<void(SceneEvent, Scene*)> observer);
    int addLoopObserver(std::function<void(bool running)> observer);
    int addEndObserver(std::function<void()> observer);
    void removeObserver(int id);

private:
    Director();
    ~Director();
    void applyPendingScene();
    void tickTransition(float dt);
    void notifyScene(SceneEvent e, Scene* s);
    void retire(Scene* scene);

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actions_;
    std::unique_ptr<EventDispatcher> dispatcher_;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<ParticleFileCache> particleFiles_;
    View* view_ = nullptr;
    Renderer* renderer_ = nullptr;
    double interval_ = 1.0 / 60;
    bool displayStats_ = false;

    Scene* running_ = nullptr;
    Scene* pending_ = nullptr;
    Scene* transitionOut_ = nullptr;
    TransitionFade* transition_ = nullptr;
    double transitionElapsed_ = 0;

    bool animating_ = true;
    // The first frame, like the first after a restart, has no previous frame to measure from.
    bool skipNextDelta_ = true;
    bool ended_ = false;
    unsigned long frames_ = 0;

    struct Observer {
        int id;
        std::function<void(SceneEvent, Scene*)> scene;
        std::function<void(bool)> loop;
        std::function<void()> end;
    };
    std::vector<Observer> observers_;
    int nextObserver_ = 1;
};

}  // namespace engine
