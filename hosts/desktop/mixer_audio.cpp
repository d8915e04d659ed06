/*
 * Plays music and sound effects through SDL_mixer. open() has to succeed first: until it sets
 * open_, the play, stop, pause and volume calls return at once. Music is one track, loaded anew by
 * playMusic and freed by stopMusic; effects are loaded once per path into chunks_ and kept until
 * the destructor. channelEffect_ links effect ids to mixer channels: it is written when an effect
 * starts and searched when one is stopped.
 */
#include "mixer_audio.h"

#include <SDL.h>

#include <algorithm>

#include "engine/assets.h"
#include "engine/log.h"

namespace desktop {

namespace {
constexpr int kChannels = 32;

// Clamps to 0..1, then scales to the mixer's 0..128 with rounding: 0.3 gives 38.4 and so 38.
int mixVolume(float v) {
    return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}
}  // namespace

MixerAudio::MixerAudio() = default;

MixerAudio::~MixerAudio() {
    if (!open_) return;
    // Playback halts before the music and chunks it reads are freed, and both go before the device
    // closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
}

bool MixerAudio::open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log("no sound device (%s): playing silently", SDL_GetError());
        return false;
    }
    int formats = Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (!(formats & MIX_INIT_MP3))
        engine::log("no mp3 decoder in the mixer: mp3 sounds stay silent");
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::log("no sound device (%s): playing silently", Mix_GetError());
        Mix_Quit();
        return false;
    }
    Mix_AllocateChannels(kChannels);
    // One slot per channel, indexed by the mixer's channel number; 0 means no effect.
    channelEffect_.assign(kChannels, 0);
    open_ = true;
    return true;
}

void MixerAudio::reportOnce(const std::string& key, const std::string& message) {
    if (reported_.insert(key).second) engine::logText(message);
}

std::string MixerAudio::locate(const std::string& path) {
    std::string file = engine::Assets::instance().fullPath(path);
    if (file.empty()) reportOnce(path, "sound not found: " + path);
    return file;
}

void MixerAudio::playMusic(const std::string& path, bool loop, float volume) {
    if (!open_) return;
    // The old track goes first, so a new one that fails to load leaves silence.
    stopMusic();
    std::string file = locate(path);
    if (file.empty()) return;
    music_ = Mix_LoadMUS(file.c_str());
    if (!music_) {
        reportOnce(path, "sound unreadable: " + path + " (" + Mix_GetError() + ")");
        return;
    }
    Mix_VolumeMusic(mixVolume(volume));
    // The mixer counts plays: -1 for ever, 1 once.
    Mix_PlayMusic(music_, loop ? -1 : 1);
}

void MixerAudio::stopMusic() {
    if (!open_) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
}

void MixerAudio::pauseMusic() {
    if (open_) Mix_PauseMusic();
}

void MixerAudio::resumeMusic() {
    if (open_) Mix_ResumeMusic();
}

void MixerAudio::setMusicVolume(float volume) {
    if (open_) Mix_VolumeMusic(mixVolume(volume));
}

void MixerAudio::playEffect(unsigned id, const std::string& path, bool loop, float /*pitch*/,
                            float pan, float gain) {
    if (!open_) return;
    auto it = chunks_.find(path);
    if (it == chunks_.end()) {
        Mix_Chunk* chunk = nullptr;
        std::string file = locate(path);
        if (!file.empty()) {
            chunk = Mix_LoadWAV(file.c_str());
            if (!chunk) reportOnce(path, "sound unreadable: " + path + " (" + Mix_GetError() + ")");
        }
        // A failed load is stored as null too, so the file is not tried again at the next play.
        it = chunks_.emplace(path, chunk).first;
    }
    if (!it->second) return;
    // -1 asks for a free channel; with all 32 busy the call returns -1 and the effect is dropped.
    // The last argument counts repeats, so 0 plays once.
    int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(channelEffect_.size())) return;
    channelEffect_[channel] = id;
    Mix_Volume(channel, mixVolume(gain));
    // Pan -1 is all left, 1 all right; the mixer wants a level per side.
    float p = std::clamp(pan, -1.0f, 1.0f);
    // One side is lowered while the other stays full: pan 0.5 gives left 127 and right 255.
    auto left = static_cast<Uint8>(255 * (p > 0 ? 1 - p : 1));
    auto right = static_cast<Uint8>(255 * (p < 0 ? 1 + p : 1));
    Mix_SetPanning(channel, left, right);
}

void MixerAudio::stopEffect(unsigned id) {
    if (!open_ || id == 0) return;
    for (std::size_t ch = 0; ch < channelEffect_.size(); ++ch) {
        if (channelEffect_[ch] != id) continue;
        // A slot keeps its id after the sound ends by itself, hence the test.
        if (Mix_Playing(static_cast<int>(ch))) Mix_HaltChannel(static_cast<int>(ch));
        channelEffect_[ch] = 0;
    }
}

void MixerAudio::stopAllEffects() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    std::fill(channelEffect_.begin(), channelEffect_.end(), 0);
}

void MixerAudio::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void MixerAudio::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

}  // namespace desktop
