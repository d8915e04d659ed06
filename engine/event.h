// Touches, events and key codes as delivered to listeners. Locations are in design points with
// the origin at the bottom-left, y up.
#pragma once

#include <vector>

#include "engine/geometry.h"
#include "engine/ref.h"

namespace engine {

class Touch : public Ref {
public:
    Touch(int id, const Vec2& location)
        : id_(id), start_(location), previous_(location), location_(location) {}
    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 start_, previous_, location_;
};

class Event {
public:
    enum class Type { Touch, Keyboard };
    explicit Event(Type type) : type_(type) {}
    Type getType() const { return type_; }
    // A listener may stop the event from reaching the listeners after it.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

using KeyCode = int;
// The Android Back key (Escape or Backspace on the desktop).
constexpr KeyCode KEY_BACK = 6;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchPoint {
    int id = 0;
    Vec2 location;
};

}  // namespace engine
