// Audio: the music channel and sound effects. The game talks to AudioEngine; a backend does the
// sound (the desktop's mixer, or the recorder used headless and in tests, which only keeps state).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct AudioCall {
    // "playMusic", "stopMusic", "pauseMusic", "resumeMusic", "musicVolume", "playEffect",
    // "stopEffect", "stopAllEffects", "pauseAllEffects", "resumeAllEffects"
    std::string op;
    // The track (music calls: the current track, kept after a stop) or the effect played.
    std::string path;
    bool loop = false;
    // Music: the music volume; playEffect: the gain.
    float volume = 0;
    // playEffect: the id returned; stopEffect: the id asked for (0 included).
    unsigned id = 0;
    float pitch = 1.0f;
    float pan = 0.0f;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& path, bool loop, float volume) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual void playEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan,
                            float gain) = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
};

class AudioEngine {
public:
    static AudioEngine* getInstance();
    static void destroyInstance();

    // Playing replaces the current track and starts it from the beginning.
    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    // Continues a paused track; does nothing otherwise.
    void resumeBackgroundMusic();
    // False while paused or stopped.
    bool isBackgroundMusicPlaying() const;
    // Applies to the track now and to the next one played; clamped to 0..1.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    // The last track played, kept after it stops ("" before the first).
    const std::string& getMusicPath() const { return musicPath_; }
    bool isMusicLooping() const { return musicLoop_; }
    bool isMusicPaused() const { return musicState_ == MusicState::Paused; }

    // Returns an effect id; ids start at 1, so 0 means "no sound".
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    // Stopping id 0 or an id never returned does nothing (the call is still recorded).
    void stopEffect(unsigned id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();

    // The backend that makes the sound (not owned); none means silence.
    void setBackend(AudioBackend* backend) { backend_ = backend; }
    // Looping effects started and not stopped since (they sound until stopped).
    const std::vector<unsigned>& loopingEffects() const { return liveEffects_; }
    // Every call in order, including those that change nothing, goes to the observers (the
    // headless trace, the tests) as it is made; the engine itself keeps no history of them, so a
    // game left running for hours does not grow.
    int addObserver(std::function<void(const AudioCall&)> observer);
    void removeObserver(int id);

private:
    enum class MusicState { Stopped, Playing, Paused };
    AudioEngine() = default;
    void record(const AudioCall& call);
    // A music call, recorded with the track's state after it.
    void recordMusic(const char* op);

    AudioBackend* backend_ = nullptr;
    std::string musicPath_;
    bool musicLoop_ = false;
    MusicState musicState_ = MusicState::Stopped;
    float musicVolume_ = 1.0f;
    unsigned nextEffectId_ = 1;
    std::vector<unsigned> liveEffects_;
    struct Obs {
        int id;
        std::function<void(const AudioCall&)> fn;
    };
    std::vector<Obs> observers_;
    int nextObserver_ = 1;
};

}  // namespace engine
