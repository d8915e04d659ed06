/*
 * Asks one multiplication question and, on a right answer, does what gateAction selects. Two
 * shared flags follow the outcome: isPopupShown in Management and parentsOpen on the title page.
 * dismiss clears both, except when this gate has just opened the parents' page, which
 * parentsOpened records. Answers and touches off the board both end in dismiss, while a replaced
 * scene goes through onExit and leaves the flags alone.
 */
#include "parents/popup_gate.h"

#include <string>

#include "core/Management.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/settings_store.h"
#include "engine/sprite.h"
#include "front/index_page.h"
#include "parents/gate_question.h"
#include "parents/shop_detail.h"

namespace {

constexpr int kVeilZOrder = 1;
constexpr int kBoardZOrder = 5;
constexpr float kPopInSeconds = 0.3f;

// "img/moreapps/parents_pop_bg_<n>.png": n is the Korean or Chinese language value, else 0.
std::string boardPicture() {
    const int language = engine::SettingsStore::getInstance()->getIntegerForKey("language");
    const int n = language == 1 || language == 2 ? language : 0;
    return "img/moreapps/parents_pop_bg_" + std::to_string(n) + ".png";
}

}  // namespace

popup_gate* popup_gate::create() {
    return PopupPattern::create<popup_gate>();
}

popup_gate::~popup_gate() {
    engine::log("popup_gate::~popup_gate()");
}

bool popup_gate::init() {
    // No base layer init: the gate has no size of its own and lays out in window coordinates.
    index = 0;
    // Taken at creation and used by show, so the gate attaches to the scene that was running when
    // it was made.
    scene = engine::Director::getInstance()->getRunningScene();
    PopupPattern::listenSwallowing(this);
    return true;
}

bool popup_gate::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void popup_gate::onTouchMoved(engine::Touch*, engine::Event*) {}

void popup_gate::onTouchEnded(engine::Touch* touch, engine::Event*) {
    // Before show there is no board, and a touch then closes nothing.
    if (bg && !bg->getBoundingBox().containsPoint(convertTouchToNodeSpace(touch))) dismiss();
}

void popup_gate::setIndex(int i) {
    index = i;
}

void popup_gate::show() {
    parentsOpened = false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 180), win.width, win.height),
             kVeilZOrder);

    bg = engine::Sprite::create(boardPicture());
    bg->setPosition(win.width / 2, win.height / 2);
    addChild(bg, kBoardZOrder);

    const gate_question::Factors factors =
        gate_question::ask(bg, [this](engine::Ref* sender) { popup_gate_onClickOk(sender); });
    factorA = factors.a;
    factorB = factors.b;

    PopupPattern::popIn(bg, kPopInSeconds);
    PopupPattern::attach(this, scene);
}

void popup_gate::popup_gate_onClickOk(engine::Ref* sender) {
    PopupPattern::playButtonSound();
    if (gate_question::isRight(sender, {factorA, factorB})) {
        engine::log("right");
        Management* management = Management::sharedManagement();
        index_page* title = index_page::sharedindex_page();
        switch (gateAction) {
            case kParentsPage:
                // Without a title page nothing opens and parentsOpened stays false, so the dismiss
                // below clears the flags as after a wrong answer.
                if (title) {
                    title->showParents();
                    title->parentsOpen = true;
                    management->isPopupShown = true;
                    parentsOpened = true;
                }
                break;
            case kCompanyApp:
                // Both flags are lowered before the host call, so they already read closed when
                // the app page is asked for.
                management->isPopupShown = false;
                if (title) title->parentsOpen = false;
                management->openCompanyApp();
                break;
            case kShopPanel:
                if (shop_detail* panel = shop_detail::create()) panel->show();
                break;
            default:
                break;
        }
    }
    // Right or wrong, one answer per gate.
    dismiss();
}

void popup_gate::dismiss() {
    // The parents' page this gate has just opened keeps both of its flags: it is still open.
    if (!parentsOpened) Management::sharedManagement()->isPopupShown = false;
    // With action 1 answered right, parentsOpened is true and the action is not 2, so parentsOpen
    // stays set; a wrong answer leaves parentsOpened false and clears it.
    if (index_page* title = index_page::sharedindex_page())
        if (!parentsOpened || gateAction == kCompanyApp) title->parentsOpen = false;
    // Comes last because it may destroy the gate; no member may be used after it.
    creation_.dismiss(this);
}

void popup_gate::onExit() {
    creation_.abandonOnExit(this);
    engine::Layer::onExit();
}
