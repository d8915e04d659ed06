// map_common: what the farm map and the Christmas map share. Each map keeps its own class and
// members; these free functions do the common work: placing art and clips, the game and corner
// buttons with what their taps do, the farmer's idle clip machine and tap box, the greeting's
// choice and voices, the promotion rotation with its fixed days, the date log, the exit question,
// the listeners and the clean-up on exit.
#pragma once

#include <functional>
#include <string>

#include "engine/event.h"
#include "engine/geometry.h"
#include "engine/menu.h"

class CalendarDate;
class Management;
class popup_message;
class popup_message_Delegate;

namespace engine {
class ClipNode;
class Layer;
class Node;
class Sprite;
}  // namespace engine

namespace map_common {

// ---- Stored settings

// The stored "language" as pictures take it (0 English, 1 Korean, 2 Chinese).
int pictureLanguage();
// The language number of voices: 1 for Korean, 0 for every other value.
int voiceLanguage();
// The stored season flag of October.
bool isHalloween();

// ---- Sounds: the effect channel, once, pitch 1, pan 0, gain 1.

void playEffect(const std::string& path);
// "snd/sfx/pop_small.wav", the tap sound of every map button.
void playPop();

// ---- Building

// A picture centred at `at`, added to `map` at `z`.
engine::Sprite* addPicture(engine::Node* map, const std::string& path, const engine::Vec2& at,
                           int z);
// A clip whose stage's top-left corner stands at `at`, added to `map` at `z`, playing on its own.
engine::ClipNode* addClip(engine::Node* map, const std::string& path, const engine::Vec2& at,
                          int z);
// Starts `movie` / `label` and starts it again at every "<label>_done": it loops as long as the
// clip lives.
void loopLabel(engine::ClipNode* clip, const std::string& movie, const std::string& label);
// A game button: "img/btn/touch.png" pulsing for ever (to 0.55 over 0.3 s, to 0.6 over 0.2 s),
// its menu at `at`, added to `map` at z-order 10. Its item carries `name` (what it opens), the only
// thing that tells the three buttons apart where the map's picture does not show what lies
// beneath them.
engine::Menu* addGameButton(engine::Node* map, const engine::Vec2& at, const std::string& name,
                            engine::MenuItem::Callback callback);

struct CornerButtons {
    engine::MenuItemImage* badgeItem = nullptr;
    engine::Sprite* newBadgeMark = nullptr;
};
// The help, badge and home buttons (z 12) and the badge button's "new" mark (z 15), placed from
// the top corners of `visible`. While "badge_new" is 1 the badge button pulses and the mark
// shows; otherwise the mark is hidden.
CornerButtons addCornerButtons(engine::Node* map, const engine::Size& visible,
                               engine::MenuItem::Callback help, engine::MenuItem::Callback badge,
                               engine::MenuItem::Callback home);

// ---- The farmer

// The ordinary farmer "lwf/farmer_pop/farmer_pop.lwf" at `at`, scale 0.8, z-order 20, idle on
// "farmer_pop" / "breath"; the end of "breath", "laugh", "good" and "ohno" brings him back to
// "breath" ("good" and "ohno", which only the clip itself plays, log their event).
engine::ClipNode* addFarmer(engine::Node* map, const engine::Vec2& at);
// The farmer's tap box: strictly between `left` and `left` + 200 across, and below 180.
bool inFarmerBox(const engine::Vec2& at, float left);
// The maps' unbound setChar: 1 starts "farmer_pop" / "breath", 2 "farmer_pop" / "laugh", any other
// value nothing.
void setFarmerState(engine::ClipNode* farmer, int state);

// ---- Greeting

enum class Greeting { NewBadge, Mission, Joke };
// The greeting of a visit that is not the first after launch: the new-badge voice while
// "badge_new" is 1; else, while a game has not been taken since launch, a mission hint or a joke
// by the parity of one rand drawn now; else a joke.
Greeting laterGreeting();
// Runs `voice` 1.0 s from now as an action on `map`, so leaving the map first cancels it.
void greetAfterOneSecond(engine::Node* map, std::function<void()> voice);
// The greeting of a later visit, chosen now by laterGreeting and spoken a second from now with the
// map's own voices.
void greetLaterVisit(engine::Node* map, std::function<void()> saynewBadge,
                     std::function<void()> sayMission, std::function<void()> sayJoke);

// ---- Voices

void sayHello();
void saynewBadge();
void sayMission();
// An ordinary joke; stops every sound effect first, so a new joke cuts off the last one.
void sayJoke();

// ---- Buttons

// The barn button: silent and inactive while the parents' page flag is set.
void takeBarnButton();
// The carrot and sheep buttons: one pop, and there it stops while the parents' page flag is set;
// otherwise the game is marked taken, every effect stops, a second pop, the music stops if
// asked, and `go` changes the scene.
void takeGameButton(bool Management::*taken, void (*go)(), bool stopMusic);
// The help popup with "img/map/barn_map_popup_<language>.png"; it does not pause the map.
void openHelp();
// The badge popup: the badge voice, the pulse stopped, the mark hidden, "badge_new" cleared and
// flushed, analytics event 5.
void openBadges(engine::MenuItemImage* badgeItem, engine::Sprite* newBadgeMark);
// Back to the title page; the music goes on.
void goHome();
// The maker's-apps panel (the maps' unbound openCroosPopup).
void openMakersApps();

// ---- Promotion

// 1 to 22 December 2016: the maps neither count visits nor show an icon, banner or panel.
bool isNoPromotionDay(const CalendarDate& date);
// Raises the visit count both maps share and, by the new count modulo 3, adds the maker's-apps
// icon (0) or the sister product's banner (1) to `map` at (0, 0), z-order 990, or shows the
// host's ad panel (2).
void rotatePromotion(engine::Node* map);
// "------------- <year> <month> <day>".
void logDate(const CalendarDate& date);

// ---- Exit question

// The question popup, index 2, with `text`, answered by `map`.
void askToExit(popup_message_Delegate* map, const std::string& text);
// Either answer pops and dismisses; OK to question 2 ends the game.
void answerExit(popup_message* popup, int index, bool ok);

// ---- Listeners and leaving

// A many-touch listener (not swallowing) and a keyboard listener on `map`, bound to its own
// touch hooks and onKeyReleased.
void listenTouchesAndKeys(engine::Layer* map);
// The exit of a map: the host hides its ad, then every timer stops, every child goes and the
// textures no longer used are dropped.
void leaveMap(engine::Layer* map);

}  // namespace map_common
