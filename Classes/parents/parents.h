// parents: the grown-ups' page of the title page. A full-screen layer parked above the screen; the
// title page slides it down, and its close button slides it back. While shown it holds one long
// scroll of information with links to the maker's apps, social page and home page.
#pragma once

#include <vector>

#include "engine/geometry.h"
#include "engine/scene.h"
#include "engine/scroll_view.h"

namespace engine {
class Event;
class Ref;
class Touch;
}  // namespace engine

class parents : public engine::Layer, public engine::ScrollViewDelegate {
public:
    static parents* create();

    ~parents() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;

    // Builds the scroll content for one opening and marks the page as shown.
    void createScroll();
    // Drops the scroll content, if there is any.
    void removeScroll();
    void callbackClose(engine::Ref* sender);
    void callbackapp(engine::Ref* sender);
    void callbackface(engine::Ref* sender);
    void callbackhome(engine::Ref* sender);
    // No button is bound to these two.
    void callbackReview(engine::Ref* sender);
    void callbackLanguage(engine::Ref* sender);

    engine::Size visibleSize;
    // Both exist only while the page is shown (null otherwise).
    engine::Layer* pageLayer = nullptr;
    engine::ScrollView* scrollView = nullptr;

protected:
    parents() = default;
};
