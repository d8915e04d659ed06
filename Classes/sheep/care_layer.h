// care_layer: what the yard's washing and shearing layers share, as free functions each layer
// calls from its own members: the music, the back button and the two ways out, the breathing
// display sheep and where it stands, the listeners, and the praise with its shines that ends a
// finished game.
#pragma once

#include <functional>

#include "engine/geometry.h"
#include "engine/menu.h"

class sheep_normal;

namespace engine {
class Layer;
}  // namespace engine

namespace care_layer {

// Looks of the display sheep: full wool and shorn.
constexpr int kWoolLook = 4;
constexpr int kShornLook = 1;

// The intro music at 0.3, looping, only when no music plays (the yard's normally goes on).
void startMusicIfSilent();
// "img/btn/bt_back.png" in a menu at (50, h - 50), z-order 12.
engine::MenuItemImage* addBackButton(engine::Layer* layer, const engine::Size& visible,
                                     engine::MenuItem::Callback callback);
// Where the woolly sheep stands: sheep 1 at (w/2, h/2 + 50), the others at (w/2 + 40, h/2 + 80).
engine::Vec2 woolSheepPlace(int sheepNo, const engine::Size& visible);
// A display sheep of the yard sheep's body of `look`, breathing in a loop, added at `z`.
sheep_normal* addBreathingSheep(engine::Layer* layer, int sheepNo, int look, int width, int height,
                                const engine::Vec2& at, int z);
// A many-touch listener and a keyboard listener bound to the layer's own hooks.
void listenTouchesAndKeys(engine::Layer* layer);

// The back button: the yard is free again, the effects stop, a pop, and the layer goes.
void closeByBackButton(engine::Layer* layer);
// The Back key: the effects stop, a pop, the layer's actions and timers stop and it goes. The
// yard's busy flag is left alone: the yard leaves for the map on the same key.
void closeOnBackKey(engine::Layer* layer);

// A praise voice (one of three, Korean only for language 1), the success sound, then on the
// layer: eight shines 0.1 s and 0.2 s apart and, 2.0 s after the last, `close`.
void praiseAndClose(engine::Layer* layer, std::function<void()> shine, std::function<void()> close);
// One shine "img/barn/barn_shine.png" at a random place within 350 by 250 of the centre, scale
// 2.0, z-order 10, blinking three times before it goes.
void blinkShine(engine::Layer* layer, const engine::Size& visible);

}  // namespace care_layer
