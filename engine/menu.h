// Menu and MenuItemImage: tappable picture buttons. A menu claims and swallows a touch that begins
// on one of its visible, enabled items, shows the pressed picture while the finger stays on it,
// and calls the item's callback when the finger lifts over it. The callback may destroy the menu,
// the item and whatever holds them (a popup dismissing itself): the menu keeps itself alive.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/sprite.h"

namespace engine {

class EventListenerTouchOneByOne;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;
    void setCallback(Callback cb) { callback_ = std::move(cb); }
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // The item's box in its parent's space (its full transform, scale included).
    Rect rect() const;
    // Whether a world point lies on the item (tested in the item's own space).
    bool containsWorldPoint(const Vec2& world) const;

protected:
    MenuItem() { setAnchorPoint({0.5f, 0.5f}); }
    Callback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

class MenuItemImage : public MenuItem {
public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 Callback callback = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, Callback callback = nullptr);
    bool initWithImages(const std::string& normal, const std::string& selected,
                        const std::string& disabled, Callback callback);
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    Sprite* getNormalImage() const { return normal_; }
    Sprite* getSelectedImage() const { return selectedImg_; }
    Sprite* getDisabledImage() const { return disabled_; }
    const std::string& getNormalPath() const { return normalPath_; }

private:
    MenuItemImage() = default;
    void updateImages();
    Sprite* normal_ = nullptr;
    Sprite* selectedImg_ = nullptr;
    Sprite* disabled_ = nullptr;
    std::string normalPath_;
};

class Menu : public Node {
public:
    static Menu* create();
    static Menu* create(MenuItem* item);
    static Menu* create(std::initializer_list<MenuItem*> items);
    template <class... I>
    static Menu* create(MenuItem* first, I*... rest) {
        return create({first, static_cast<MenuItem*>(rest)...});
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool initWithArray(const std::vector<MenuItem*>& items);
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void alignItemsVertically();
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    void onEnter() override;
    void onExit() override;
    ~Menu() override;

private:
    Menu() = default;
    void resetPress();
    bool touchBegan(Touch* touch, Event* event);
    void touchMoved(Touch* touch, Event* event);
    void touchEnded(Touch* touch, Event* event);
    void touchCancelled(Touch* touch, Event* event);
    MenuItem* itemForTouch(const Touch* touch) const;
    bool listenerAdded_ = false;
    bool enabled_ = true;
    MenuItem* selectedItem_ = nullptr;
    bool tracking_ = false;
    EventListenerTouchOneByOne* listener_ = nullptr;
    // Keeps the pressed item alive until the press ends.
    RefPtr<MenuItem> held_;
    int trackedTouch_ = -1;
    // Set once the finger starts scrolling an enclosing scroll view: the release activates nothing.
    bool pressCancelled_ = false;
};

// The usual button: a menu at `at` holding one item whose normal and pressed pictures are the same
// file. The item carries `name`, what it does in the player's words; `item`, when given, receives
// it.
Menu* singleButton(const std::string& picture, const std::string& name, const Vec2& at,
                   MenuItem::Callback callback, MenuItemImage** item = nullptr);

}  // namespace engine
