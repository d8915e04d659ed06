// promotion_corner: what the two promotion corners of the maps share: the app icon that rises into
// the bottom-right corner, and the drop-in of a promotion panel's board from above the screen.
#pragma once

#include <string>

#include "engine/geometry.h"
#include "engine/menu.h"

namespace engine {
class Layer;
class Node;
}  // namespace engine

namespace promotion_corner {

// The picture of the maker's app n: "img/moreapps/icon_<n>.png".
std::string appIconPicture(int n);

// Adds to `layer` a button of `picture` that waits 1 s under the bottom edge at the right of
// `visible`, rises 210 over 1 s and settles back 10 over 0.2 s, coming to rest 90 above the edge.
// `name` says what it opens. Returns the button (a child of a menu of the layer).
engine::MenuItemImage* riseIntoCorner(engine::Layer* layer, const engine::Size& visible,
                                      const std::string& picture, const std::string& name,
                                      engine::MenuItem::Callback callback);

// Where a board waits before it drops: centred across, fully above a window of `win`.
engine::Vec2 aboveScreen(const engine::Size& win);

// The board falls from where it stands to the window centre in 0.8 s, bouncing as it lands.
void dropIn(engine::Node* board, const engine::Size& win);

}  // namespace promotion_corner
