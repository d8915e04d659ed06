#include "engine/menu.h"

#include "engine/director.h"
#include "engine/event_dispatcher.h"
#include "engine/event_listener.h"
#include "engine/scroll_view.h"

namespace engine {

namespace {

constexpr float kDefaultPadding = 5;

// A hidden ancestor hides the whole menu, and a hidden menu takes no taps.
bool visibleUpToRoot(const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

ScrollView* enclosingScrollView(const Node* node) {
    for (Node* n = node->getParent(); n; n = n->getParent())
        if (auto* sv = dynamic_cast<ScrollView*>(n)) return sv;
    return nullptr;
}

}  // namespace

// ---- MenuItem

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may destroy this item (a popup dismissing itself) or replace the callback:
    // call a copy, on an item kept alive until it returns.
    RefPtr<MenuItem> keep(this);
    Callback cb = callback_;
    cb(this);
}

Rect MenuItem::rect() const {
    return getBoundingBox();
}

bool MenuItem::containsWorldPoint(const Vec2& world) const {
    const Size& s = getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(convertToNodeSpace(world));
}

// ---- MenuItemImage

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     Callback callback) {
    return create(normal, selected, "", std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback callback) {
    auto* item = new MenuItemImage();
    if (item->initWithImages(normal, selected, disabled, std::move(callback))) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

bool MenuItemImage::initWithImages(const std::string& normal, const std::string& selected,
                                   const std::string& disabled, Callback callback) {
    callback_ = std::move(callback);
    normalPath_ = normal;
    auto makeImage = [this](const std::string& path) -> Sprite* {
        if (path.empty()) return nullptr;
        Sprite* s = Sprite::create(path);
        if (s) Node::addChild(s);
        return s;
    };
    normal_ = makeImage(normal);
    selectedImg_ = makeImage(selected);
    disabled_ = makeImage(disabled);
    setContentSize(normal_ ? normal_->getContentSize() : Size());
    // Every picture is centred on the item, so a pressed picture of another size stays in place.
    const Size& size = getContentSize();
    for (Sprite* s : {normal_, selectedImg_, disabled_})
        if (s) s->setPosition(size.width / 2, size.height / 2);
    updateImages();
    return true;
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateImages();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

void MenuItemImage::updateImages() {
    Sprite* shown = normal_;
    if (!enabled_) {
        if (disabled_) shown = disabled_;
    } else if (selected_ && selectedImg_) {
        shown = selectedImg_;
    }
    for (Sprite* s : {normal_, selectedImg_, disabled_})
        if (s) s->setVisible(s == shown);
}

// ---- Menu

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::create(MenuItem* item) {
    return createWithArray({item});
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(items);
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    // Placed like a layer: the menu's position is its origin, and items sit at their own positions.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::getInstance()->getWinSize());
    for (MenuItem* item : items)
        if (item) addChild(item);
    return true;
}

Menu::~Menu() {
    if (listener_) listener_->release();
}

void Menu::onEnter() {
    // Clean-up on removal drops the listener; a menu added again gets a new one.
    if (listener_ && listener_->isRegistered()) return;
    if (listener_) listener_->release();
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return touchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { touchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { touchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { touchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_,
                                                                                          this);
    listenerAdded_ = true;
}

void Menu::onExit() {
    // A press in progress ends with the menu's stay on stage.
    if (selectedItem_) selectedItem_->unselected();
    resetPress();
}

void Menu::resetPress() {
    selectedItem_ = nullptr;
    held_.reset();
    tracking_ = false;
    trackedTouch_ = -1;
    pressCancelled_ = false;
}

MenuItem* Menu::itemForTouch(const Touch* touch) const {
    const Vec2 location = touch->getLocation();
    const auto& children = getChildren();
    // Top-most first: the reverse of drawing order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(location))
            return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch, Event*) {
    // A touch reusing the id we track means we never saw the old one end (input was off).
    if (tracking_ && trackedTouch_ == touch->getId()) {
        if (selectedItem_) selectedItem_->unselected();
        resetPress();
    }
    if (tracking_ || !enabled_ || !visibleUpToRoot(this)) return false;
    ScrollView* scroll = enclosingScrollView(this);
    // Buttons scrolled out of a scroll view's window are not there to be tapped.
    if (scroll && !scroll->viewRectInWorld().containsPoint(touch->getLocation())) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    tracking_ = true;
    trackedTouch_ = touch->getId();
    held_ = item;
    selectedItem_ = item;
    item->selected();
    // This menu swallows the touch, so a drag that starts on a button inside a scroll view is
    // passed on to the scroll view here.
    if (scroll) scroll->touchBegan(touch, nullptr);
    return true;
}

void Menu::touchMoved(Touch* touch, Event*) {
    if (!tracking_ || touch->getId() != trackedTouch_ || !selectedItem_) return;
    RefPtr<Menu> keepSelf(this);
    if (ScrollView* scroll = enclosingScrollView(this)) {
        RefPtr<ScrollView> keepScroll(scroll);
        scroll->touchMoved(touch, nullptr);
        if (scroll->isDragging() && !pressCancelled_) {
            // The finger is scrolling the list, not pressing the button.
            pressCancelled_ = true;
            selectedItem_->unselected();
        }
    }
    if (pressCancelled_) return;
    bool over = selectedItem_->getParent() == this && selectedItem_->isVisible() &&
                selectedItem_->isEnabled() &&
                selectedItem_->containsWorldPoint(touch->getLocation());
    if (over && !selectedItem_->isSelected())
        selectedItem_->selected();
    else if (!over && selectedItem_->isSelected())
        selectedItem_->unselected();
}

void Menu::touchEnded(Touch* touch, Event*) {
    if (!tracking_ || touch->getId() != trackedTouch_) return;
    // The callback may destroy this menu, its item and the popup around them.
    RefPtr<Menu> keepSelf(this);
    RefPtr<MenuItem> item = held_;
    bool cancelled = pressCancelled_;
    resetPress();
    if (ScrollView* scroll = enclosingScrollView(this)) {
        RefPtr<ScrollView> keepScroll(scroll);
        if (scroll->isDragging()) cancelled = true;
        scroll->touchEnded(touch, nullptr);
    }
    if (!item) return;
    item->unselected();
    bool over = item->getParent() == this && item->isVisible() && item->isEnabled() &&
                item->containsWorldPoint(touch->getLocation());
    if (!cancelled && over && enabled_) item->activate();
}

void Menu::touchCancelled(Touch* touch, Event*) {
    if (!tracking_ || touch->getId() != trackedTouch_) return;
    RefPtr<Menu> keepSelf(this);
    RefPtr<MenuItem> item = held_;
    resetPress();
    if (ScrollView* scroll = enclosingScrollView(this)) scroll->touchEnded(touch, nullptr);
    if (item) item->unselected();
}

// ---- Layout

void Menu::alignItemsVertically() {
    std::vector<MenuItem*> items;
    for (Node* child : getChildren())
        if (auto* item = dynamic_cast<MenuItem*>(child)) items.push_back(item);
    float total = 0;
    for (MenuItem* item : items)
        total += item->getContentSize().height * item->getScaleY() + kDefaultPadding;
    if (!items.empty()) total -= kDefaultPadding;
    // First item at the top, the column centred on the menu's origin.
    float y = total / 2;
    for (MenuItem* item : items) {
        float h = item->getContentSize().height * item->getScaleY();
        item->setPosition(0, y - h / 2);
        y -= h + kDefaultPadding;
    }
}

void Menu::alignItemsHorizontally() {
    alignItemsHorizontallyWithPadding(kDefaultPadding);
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    std::vector<MenuItem*> items;
    for (Node* child : getChildren())
        if (auto* item = dynamic_cast<MenuItem*>(child)) items.push_back(item);
    float total = 0;
    for (MenuItem* item : items)
        total += item->getContentSize().width * item->getScaleX() + padding;
    if (!items.empty()) total -= padding;
    float x = -total / 2;
    for (MenuItem* item : items) {
        float w = item->getContentSize().width * item->getScaleX();
        item->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

Menu* singleButton(const std::string& picture, const std::string& name, const Vec2& at,
                   MenuItem::Callback callback, MenuItemImage** item) {
    MenuItemImage* button = MenuItemImage::create(picture, picture, std::move(callback));
    button->setName(name);
    Menu* menu = Menu::create(button);
    menu->setPosition(at);
    if (item) *item = button;
    return menu;
}

}  // namespace engine
