/*
 * Holds the state of one music track and the ids of looping effects, and forwards playback calls
 * to a backend when one is set. Each operation updates its own state first, then calls the
 * backend, then reports the call to the observers, so an observer that queries the engine sees the
 * outcome. Without a backend the state and the reports are the same, only silent.
 */
#include "engine/audio.h"

#include <algorithm>

namespace engine {

namespace {
AudioEngine* gInstance = nullptr;
}

AudioEngine* AudioEngine::getInstance() {
    if (!gInstance) gInstance = new AudioEngine();
    return gInstance;
}

// Pointers obtained from getInstance() dangle after this. The next getInstance() builds a fresh
// engine with no backend or observers and with effect ids starting at 1 again.
void AudioEngine::destroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

void AudioEngine::record(const AudioCall& call) {
    // A snapshot, so an observer may add or remove observers while being called.
    auto snapshot = observers_;
    // An observer removed during the round is still called in it; one added waits for the next
    // call.
    for (auto& o : snapshot) o.fn(call);
}

// Reads the members, so callers must change the state before calling it.
void AudioEngine::recordMusic(const char* op) {
    AudioCall call;
    call.op = op;
    call.path = musicPath_;
    call.loop = musicLoop_;
    call.volume = musicVolume_;
    record(call);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    musicPath_ = path;
    musicLoop_ = loop;
    musicState_ = MusicState::Playing;
    if (backend_) backend_->playMusic(path, loop, musicVolume_);
    recordMusic("playMusic");
}

void AudioEngine::stopBackgroundMusic() {
    // Read before the state is overwritten: a paused track still has to be stopped in the backend,
    // while a second stop reaches only the observers.
    bool active = musicState_ != MusicState::Stopped;
    musicState_ = MusicState::Stopped;
    if (active && backend_) backend_->stopMusic();
    recordMusic("stopMusic");
}

void AudioEngine::pauseBackgroundMusic() {
    // Pausing a stopped track must not mark it Paused, or a later resume would ask the backend to
    // continue nothing.
    if (musicState_ == MusicState::Playing) {
        musicState_ = MusicState::Paused;
        if (backend_) backend_->pauseMusic();
    }
    recordMusic("pauseMusic");
}

void AudioEngine::resumeBackgroundMusic() {
    // Only a paused track resumes: a stopped one stays stopped, a playing one plays on.
    if (musicState_ == MusicState::Paused) {
        musicState_ = MusicState::Playing;
        if (backend_) backend_->resumeMusic();
    }
    recordMusic("resumeMusic");
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return musicState_ == MusicState::Playing;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // NaN fails both comparisons and reads as silence.
    musicVolume_ = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
    if (backend_) backend_->setMusicVolume(musicVolume_);
    recordMusic("musicVolume");
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan,
                                 float gain) {
    unsigned id = nextEffectId_++;
    if (nextEffectId_ == 0) nextEffectId_ = 1;  // 0 stays "no sound" even after wrapping
    // One-shot effects are left out: nothing reports their end to the engine, so the list would
    // grow with each one.
    if (loop) liveEffects_.push_back(id);
    if (backend_) backend_->playEffect(id, path, loop, pitch, pan, gain);
    AudioCall call;
    call.op = "playEffect";
    call.path = path;
    call.loop = loop;
    call.volume = gain;
    call.id = id;
    call.pitch = pitch;
    call.pan = pan;
    record(call);
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    // Ids are handed out in rising order from 1, so one at or past the next id was never given.
    bool issued = id != 0 && id < nextEffectId_;
    if (issued) {
        // For a one-shot id this removes nothing, but the backend is still told to stop it.
        liveEffects_.erase(std::remove(liveEffects_.begin(), liveEffects_.end(), id),
                           liveEffects_.end());
        if (backend_) backend_->stopEffect(id);
    }
    AudioCall call;
    call.op = "stopEffect";
    call.id = id;
    record(call);
}

void AudioEngine::stopAllEffects() {
    // The id counter is not reset, so an id from before this call is not handed out again straight
    // away.
    liveEffects_.clear();
    if (backend_) backend_->stopAllEffects();
    AudioCall call;
    call.op = "stopAllEffects";
    record(call);
}

void AudioEngine::pauseAllEffects() {
    if (backend_) backend_->pauseAllEffects();
    AudioCall call;
    call.op = "pauseAllEffects";
    record(call);
}

void AudioEngine::resumeAllEffects() {
    if (backend_) backend_->resumeAllEffects();
    AudioCall call;
    call.op = "resumeAllEffects";
    record(call);
}

int AudioEngine::addObserver(std::function<void(const AudioCall&)> observer) {
    // Stored before the increment below, so the entry carries the same id the caller receives.
    observers_.push_back({nextObserver_, std::move(observer)});
    return nextObserver_++;
}

void AudioEngine::removeObserver(int id) {
    for (auto it = observers_.begin(); it != observers_.end(); ++it) {
        if (it->id == id) {
            observers_.erase(it);
            return;
        }
    }
}

}  // namespace engine
