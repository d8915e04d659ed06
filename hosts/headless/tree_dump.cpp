/*
 * Builds a JSON object for a node and, by recursion, for the tree below it. dumpTree reads the
 * plain properties straight from the node, then asks small helpers that probe its runtime type and
 * answer null when it is of another kind. worldBox uses the node's own node-to-world transform, so
 * a parent passes nothing down to its children. The tree is only read, through const pointers, and
 * number guards the floating-point values against what JSON cannot hold.
 */
#include "tree_dump.h"

#include <cmath>

#include "engine/clip_node.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/particle_system.h"
#include "engine/sprite.h"

namespace headless {

namespace {

// JSON has no NaN or infinity: such a value (a node at scale 0 inverted, say) is written as null.
Json::Value number(double v) {
    return std::isfinite(v) ? Json::Value(v) : Json::Value();
}

Json::Value pair(double a, double b) {
    Json::Value v(Json::arrayValue);
    v.append(number(a));
    v.append(number(b));
    return v;
}

Json::Value picture(const engine::Node* node) {
    std::string path;
    // The first type that matches wins: the sprite test runs only for a node that is not a menu
    // image item. A node of neither type leaves path empty and ends as null, the same as a sprite
    // that reports an empty path.
    if (auto* item = dynamic_cast<const engine::MenuItemImage*>(node))
        path = item->getNormalPath();
    else if (auto* sprite = dynamic_cast<const engine::Sprite*>(node))
        path = sprite->getPicturePath();
    return path.empty() ? Json::Value() : Json::Value(path);
}

Json::Value clip(const engine::Node* node) {
    auto* clipNode = dynamic_cast<const engine::ClipNode*>(node);
    if (!clipNode) return Json::Value();
    Json::Value v(Json::objectValue);
    v["file"] = clipNode->getFile();
    // Starts as an empty object, so a clip with no current labels gives {} and not null; null is
    // kept for nodes that are not clips.
    Json::Value labels(Json::objectValue);
    for (const auto& [movie, label] : clipNode->currentLabels()) labels[movie] = label;
    v["labels"] = labels;
    return v;
}

Json::Value text(const engine::Node* node) {
    auto* label = dynamic_cast<const engine::Label*>(node);
    return label ? Json::Value(label->getString()) : Json::Value();
}

}  // namespace

engine::Rect worldBox(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    engine::Rect local(0, 0, size.width, size.height);
    // With a content size of 100 x 50, a clip covers y from -50 to 0 below its position, where
    // another node covers 0 to 50. The shift is made before the transform, so it scales and
    // rotates with the node.
    if (dynamic_cast<const engine::ClipNode*>(node))
        local = engine::Rect(0, -size.height, size.width, size.height);
    return engine::applyToRect(local, node->getNodeToWorldTransform());
}

Json::Value dumpTree(const engine::Node* node) {
    if (!node) return Json::Value();
    Json::Value v(Json::objectValue);
    v["class"] = node->getClassName();
    v["tag"] = node->getTag();
    v["z"] = node->getLocalZOrder();
    v["globalZ"] = number(node->getGlobalZOrder());
    v["pos"] = pair(node->getPositionX(), node->getPositionY());
    v["anchor"] = pair(node->getAnchorPoint().x, node->getAnchorPoint().y);
    v["size"] = pair(node->getContentSize().width, node->getContentSize().height);
    v["scale"] = pair(node->getScaleX(), node->getScaleY());
    v["rotation"] = number(node->getRotation());
    v["visible"] = node->isVisible();
    v["opacity"] = static_cast<int>(node->getOpacity());
    engine::Rect box = worldBox(node);
    Json::Value b(Json::arrayValue);
    // Origin first, then width and height; the last two numbers are not the opposite corner.
    for (double x : {box.origin.x, box.origin.y, box.size.width, box.size.height})
        b.append(number(x));
    v["box"] = b;
    v["picture"] = picture(node);
    v["clip"] = clip(node);
    v["text"] = text(node);
    // Unlike picture, clip and text, this key is absent, not null, on a node of another kind.
    if (auto* system = dynamic_cast<const engine::ParticleSystem*>(node))
        v["particles"] = static_cast<Json::UInt64>(system->getParticleCount());
    Json::Value children(Json::arrayValue);
    // Children keep the order of getChildren, and the recursion goes as deep as the tree does.
    for (const engine::Node* child : node->getChildren()) children.append(dumpTree(child));
    v["children"] = children;
    return v;
}

}  // namespace headless
