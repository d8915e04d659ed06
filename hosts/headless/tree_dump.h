// The running scene's node tree as JSON, for the trace's "dump" record: every node with its class,
// placement, what it shows (picture, clip, text) and where it is seen on screen.
#pragma once

#include <json/json.h>

#include "engine/geometry.h"

namespace engine {
class Node;
}

namespace headless {

// One object per node with exactly: class, tag, z, globalZ, pos, anchor, size, scale, rotation,
// visible, opacity, box, picture, clip, text, children. picture, clip and text are null where
// the node shows none. Null for no node.
Json::Value dumpTree(const engine::Node* node);

// The node's box in world coordinates. A clip's stage hangs down from its position; every other
// node covers its content rectangle.
engine::Rect worldBox(const engine::Node* node);

}  // namespace headless
