// The game's scene graph: one call per target scene. Each replaces the running scene, plainly, with
// the loading scene for its target; the caller does its own leaving work (sounds, popups) first.
// The change happens at the director's next frame, so the caller may go on after the call.
// Every scene calls these, so they are declared here, below the scenes; the table that knows which
// scene each one builds is defined in app/SceneChanges.cpp, above them.
#pragma once

void goToIntro();
void goToTitle();
void goToFarmMap();
void goToXmasMap();
// The Christmas map while the stored "xmas" flag is set, else the farm map (read now).
void goToMapOfSeason();
void goToBarn();
void goToSheepYard();
void goToSheepJump();
void goToCarrot();
void goToCarrotXmas();
// The Christmas carrot game while the stored "xmas" flag is set, else the carrot game.
void goToCarrotOfSeason();
