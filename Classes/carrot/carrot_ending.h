// carrot_ending: what the carrot game's win and loss popups share: their replay and home buttons
// (with the Chinese pictures in language 2) and where each button leaves for, the carrot game or
// the map of the season at the moment of the tap.
#pragma once

#include "engine/menu.h"

namespace carrot_ending {

// The replay button, "img/sheep/sheep_result_bt_01.png" (or its "_2" Chinese picture) for both
// of its states.
engine::MenuItemImage* replayButton(engine::MenuItem::Callback callback);
// The home button, "img/sheep/sheep_result_bt_02.png" (or its "_2" picture).
engine::MenuItemImage* homeButton(engine::MenuItem::Callback callback);

// The replay button after its popup's dismiss: a new carrot game of the season. The popup plays
// the button sound before it dismisses.
void replay();
// The home button's sounds, before its popup's dismiss: every effect and the music stop, then the
// button sound.
void stopSoundsForHome();
// After the dismiss: the map of the season.
void goHome();

}  // namespace carrot_ending
