#include "engine/particle_system.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>

#include "engine/assets.h"
#include "engine/log.h"

namespace engine {

namespace {

// Ends within this much of a boundary count as reached, so 1/60-s steps land on whole seconds.
constexpr double kTimeEpsilon = 1e-6;

ParticleSystem::PositionType positionTypeFrom(int v) {
    switch (v) {
        case 1:
            return ParticleSystem::PositionType::RELATIVE;
        case 2:
            return ParticleSystem::PositionType::GROUPED;
        default:
            return ParticleSystem::PositionType::FREE;
    }
}

struct Settings {
    float duration = -1, life = 0, lifeVar = 0;
    int positionType = 0;
};

// The top-level dictionary of an XML property list, as key -> text of its value element.
bool readPlist(const std::string& file, std::map<std::string, std::string>& out) {
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) return false;
    pugi::xml_node dict = doc.child("plist").child("dict");
    if (!dict) return false;
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node value = key.next_sibling();
        if (!value) break;
        out[key.child_value()] = value.child_value();
    }
    return true;
}

float number(const std::map<std::string, std::string>& values, const char* key, float fallback) {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    char* end = nullptr;
    float v = std::strtof(it->second.c_str(), &end);
    return end != it->second.c_str() && std::isfinite(v) ? v : fallback;
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* system = new ParticleSystem();
    system->initWithFile(plistFile);
    system->autorelease();
    return system;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    file_ = plistFile;
    valid_ = false;
    Settings s;
    std::string full = Assets::instance().fullPath(plistFile);
    std::map<std::string, std::string> values;
    if (!full.empty() && readPlist(full, values)) {
        s.duration = number(values, "duration", -1);
        s.life = number(values, "particleLifespan", 0);
        s.lifeVar = number(values, "particleLifespanVariance", 0);
        float type = number(values, "positionType", 0);
        s.positionType = type >= 0 && type <= 2 ? static_cast<int>(type) : 0;
        valid_ = true;
    } else if (full.empty()) {
        const Json::Value& section = Assets::instance().section("particles");
        const Json::Value* entry =
            section.isObject() ? section.find(plistFile.data(), plistFile.data() + plistFile.size())
                               : nullptr;
        if (entry && entry->isObject()) {
            auto num = [entry](const char* key, float fallback) {
                const Json::Value& v = (*entry)[key];
                return v.isNumeric() ? v.asFloat() : fallback;
            };
            s.duration = num("duration", -1);
            s.life = num("life", 0);
            s.lifeVar = num("lifeVar", 0);
            const Json::Value& type = (*entry)["positionType"];
            s.positionType = type.isInt() ? type.asInt() : 0;
            valid_ = true;
        }
    }
    if (valid_) {
        duration_ = s.duration;
        life_ = s.life < 0 ? 0 : s.life;
        lifeVar_ = s.lifeVar < 0 ? 0 : s.lifeVar;
        positionType_ = positionTypeFrom(s.positionType);
    } else {
        log(full.empty() ? "particle file not found: %s" : "particle file unreadable: %s",
            plistFile.c_str());
    }
    scheduleUpdate();
    resetSystem();
    return true;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    finished_ = false;
    elapsed_ = 0;
    sinceStop_ = 0;
}

void ParticleSystem::stopSystem() {
    if (!active_) return;
    active_ = false;
    sinceStop_ = 0;
}

void ParticleSystem::update(float dt) {
    // A system without a description shows nothing and never ends: whoever keeps a pointer to it
    // may still show, hide or move it.
    if (!valid_ || finished_) return;
    if (active_) {
        elapsed_ += dt;
        if (duration_ >= 0 && elapsed_ + kTimeEpsilon >= duration_) stopSystem();
        return;
    }
    sinceStop_ += dt;
    // The last particle emitted lives at most life + its variance.
    if (sinceStop_ + kTimeEpsilon < life_ + lifeVar_) return;
    finished_ = true;
    if (autoRemove_) removeFromParentAndCleanup(true);
}

}  // namespace engine
