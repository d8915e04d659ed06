// MixerAudio: the sound of the desktop host through SDL_mixer. Music streams one track at a
// time; effects are decoded once and played on mixer channels mapped to the engine's effect ids.
// Missing or unreadable files and a missing sound device leave the game silent (logged once).
#pragma once

#include <SDL_mixer.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace desktop {

class MixerAudio : public engine::AudioBackend {
public:
    MixerAudio();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Opens the sound device; false (and silence) when there is none.
    bool open();
    bool isOpen() const { return open_; }

    void playMusic(const std::string& path, bool loop, float volume) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float volume) override;
    void playEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan,
                    float gain) override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;

private:
    // The full path of a sound, or "" (logged once per path).
    std::string locate(const std::string& path);
    void reportOnce(const std::string& key, const std::string& message);

    bool open_ = false;
    Mix_Music* music_ = nullptr;
    std::map<std::string, Mix_Chunk*> chunks_;  // null: could not be loaded
    std::vector<unsigned> channelEffect_;       // effect id last started on each channel
    std::set<std::string> reported_;
};

}  // namespace desktop
