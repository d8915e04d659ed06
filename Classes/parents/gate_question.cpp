/*
 * Asks a multiplication question on a board and judges the tapped answer. ask draws the factors,
 * adds the question and three buttons to the board and returns the factors. Nothing is remembered
 * here, so the caller must keep them and pass them to isRight with the sender of the tap. The
 * number travels from one to the other as the button's tag.
 */
#include "parents/gate_question.h"

#include <cstdio>
#include <string>

#include "engine/label.h"
#include "engine/platform.h"
#include "engine/sprite.h"

namespace gate_question {

namespace {

constexpr int kQuestionZOrder = 10;
constexpr int kAnswerZOrder = 10;
constexpr float kFontSize = 60;

// One of the game's small choices: the C library's generator.
int factor() {
    // The remainder is 0 to 7, so the factor is 2 to 9; a draw of 15 gives 7 + 2 = 9.
    return engine::platform::crand() % 8 + 2;
}

}  // namespace

answer_item* answer_item::create(int number, Callback callback) {
    auto* item = new answer_item();
    item->setCallback(std::move(callback));
    item->setTag(number);
    item->label_ = engine::Label::createWithSystemFont(std::to_string(number), "Arial", kFontSize);
    item->label_->setColor(engine::Color3B(0, 0, 0));
    // The item takes the size of its text, so the label must exist before this and is then centred
    // in it.
    const engine::Size size = item->label_->getContentSize();
    item->setContentSize(size);
    item->label_->setAnchorPoint({0.5f, 0.5f});
    item->label_->setPosition(size.width / 2, size.height / 2);
    item->addChild(item->label_);
    item->autorelease();
    return item;
}

Factors ask(engine::Sprite* board, const engine::MenuItem::Callback& onAnswer) {
    Factors f;
    f.a = factor();
    f.b = factor();
    const engine::Size size = board->getContentSize();

    char question[32];
    std::snprintf(question, sizeof question, "%d X %d = ?", f.a, f.b);
    engine::Label* label = engine::Label::createWithSystemFont(question, "Arial", kFontSize, size,
                                                               engine::TextHAlignment::CENTER,
                                                               engine::TextVAlignment::CENTER);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setColor(engine::Color3B(0, 0, 0));
    label->setPosition(size.width / 2, 180);
    board->addChild(label, kQuestionZOrder);

    const int a = f.a, b = f.b;
    int answers[3] = {0, 0, 0};
    // The draw picks the product's place: left, middle or right. For 3 X 4 the rows are 12, 8, 9,
    // then 16, 12, 15, then 16, 15, 12. A wrong answer is off by one whole factor, at least 2, so
    // it never equals the product.
    switch (engine::platform::crand() % 3) {
        case 0:
            answers[0] = a * b, answers[1] = (a - 1) * b, answers[2] = a * (b - 1);
            break;
        case 1:
            answers[0] = (a + 1) * b, answers[1] = a * b, answers[2] = a * (b + 1);
            break;
        default:
            answers[0] = (a + 1) * b, answers[1] = a * (b + 1), answers[2] = a * b;
            break;
    }
    // On a board 500 wide the buttons stand at 120, 250 and 380.
    const float xs[3] = {size.width / 2 - 130, size.width / 2, size.width / 2 + 130};
    for (int i = 0; i < 3; ++i) {
        engine::Menu* menu = engine::Menu::create(answer_item::create(answers[i], onAnswer));
        menu->setPosition(xs[i], 60);
        board->addChild(menu, kAnswerZOrder);
    }
    return f;
}

bool isRight(engine::Ref* sender, const Factors& factors) {
    // Only an answer button counts: any other sender, or a gate never shown (no factors yet),
    // is a wrong answer.
    auto* item = dynamic_cast<answer_item*>(sender);
    return item && factors.a > 0 && factors.b > 0 && item->getTag() == factors.a * factors.b;
}

}  // namespace gate_question
