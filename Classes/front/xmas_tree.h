// xmas_tree: the Christmas tree of the Christmas map. It shows every ornament the child has hung
// (Management's list, rebuilt on each visit) and hangs a newly won one at a random spot, size and
// tilt, storing it in the ornament file.
#pragma once

#include <string>

#include "core/Management.h"
#include "core/ObjectSprite.h"
#include "engine/geometry.h"
#include "engine/sprite.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

// Pictures are supplied for ornaments 1 to 3 only, so these give "" for any other number that a
// file or a caller may hold. On the tree: "img/xmas/barn_carrot_obj0<n>.png"; waiting beside it on
// the map: "img/xmas/barn_map_obj0<n>.png".
std::string treeOrnamentPicture(int n);
std::string waitingOrnamentPicture(int n);

class xmas_tree : public engine::Sprite {
public:
    // The tree showing the picture at `path`; the two ints are not used.
    static xmas_tree* xmas_treeeWithName(char const* path, int width, int height);
    bool createWithName(char const* path, int width, int height);

    ~xmas_tree() override;
    void onEnter() override;
    void onExit() override;
    // Nothing to do per frame; never scheduled.
    void update(float dt) override;

    // Hangs every stored ornament, in list order, above any hung during this visit. An ornament
    // whose number names no picture is left off the tree (and logged) but stays stored.
    void readData();
    // Hangs a new ornament n at a random spot, size and tilt and stores it.
    void addobj(int n);

    engine::Rect getRect() const;
    bool containsTouchLocation(engine::Touch* touch) const;
    // Claims a touch inside the tree; never swallows it.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);

    engine::Size visibleSize;
    // The ornament hung last, as handed to Management::addObjData.
    _getObjData placedObj{};

private:
    template <class T, class... Args>
    friend T* ObjectSprite::factory(Args&&... args);
    xmas_tree() = default;
};
