// gate_question: the multiplication question of the grown-up gates (popup_gate, popup_apps): two
// factors from 2 to 9, "A X B = ?" on the gate's board, and three number buttons of which one
// carries the product. An answer is right only when the tapped button's number is the product.
#pragma once

#include "engine/menu.h"

namespace engine {
class Label;
class Ref;
class Sprite;
}  // namespace engine

namespace gate_question {

// A button that shows its number in black "Arial" at size 60; its tag is the number, and its hit
// box is the text's size.
class answer_item : public engine::MenuItem {
public:
    static answer_item* create(int number, Callback callback);
    engine::Label* getLabel() const { return label_; }

private:
    answer_item() = default;
    engine::Label* label_ = nullptr;
};

struct Factors {
    int a = 0;
    int b = 0;
};

// Draws the two factors (rand() % 8 + 2 each, A first), puts the question on `board` at
// (board width / 2, 180), then draws the arrangement (rand() % 3) and puts the three answers in
// menus of their own at (board width / 2 - 130, 60), (board width / 2, 60) and
// (board width / 2 + 130, 60), each bound to `onAnswer`.
Factors ask(engine::Sprite* board, const engine::MenuItem::Callback& onAnswer);

// Whether the tap of `sender` answers a × b: the sender is an answer button showing the product.
bool isRight(engine::Ref* sender, const Factors& factors);

}  // namespace gate_question
