// LabelPlacement: where the window writes the names of the things it draws as placeholders. Plain
// geometry in window pixels (y down): it is told the named boxes, what is drawn over what, and the
// game's own texts, and answers where each name stands, or that it has no place. A name stays on
// the part of its own box that is in sight, never over another name or a text of the game, never
// where it would read as another thing's name, and a small box's name may stand beside it.
// Scaling every input by one factor scales every answer by it, so a name shown in a small window
// is shown, in the same place, in a larger one.
#pragma once

#include <cstddef>
#include <vector>

namespace desktop {

class LabelPlacement {
public:
    struct Box {
        float x = 0, y = 0, w = 0, h = 0;
    };
    struct Size {
        float w = 0, h = 0;
    };
    // A thing whose name waits for its place.
    struct Name {
        Box box;            // the thing's bounds on screen
        Box bounds;         // where its name may stand: the scene's part of the window, its clip
        std::size_t order;  // its place in the drawing order: a later thing lies over it
        int touchable;      // 2 a button, 1 an object the player touches, 0 neither
        bool clipStyle;     // a clip's box: its name stands at the top-left, not in the middle
        Size full;          // the name on its backing
        Size brief;         // a shorter form, tried when the full one finds no room; 0 for none
    };
    struct Placed {
        std::size_t name;  // index in the order the names were added
        bool brief;        // the shorter form stands
        Box at;
    };

    // Starts a frame. `unit` is the window pixels of one design point: the small gaps between a
    // box and a name beside it grow with it.
    void clear(float unit);
    void addName(const Name& name);
    // Something drawn over what came before it: names of earlier things keep out of it.
    void addCover(const Box& box, std::size_t order);
    // A text of the game on screen: names keep off it.
    void addText(const Box& box);
    // Where each name stands, those a player most needs first (buttons, then objects the player
    // touches, then smaller boxes before larger ones); a name with no place is left out. A frame
    // told just what the one before was gets the answer it got, without the search again.
    const std::vector<Placed>& place();

private:
    struct Cover {
        Box box;
        std::size_t order;
    };
    // What may stand in the way of a name within `area`.
    struct Obstacles {
        std::vector<Box> always;          // names and texts placed, things drawn over it
        std::vector<Cover> unlessHidden;  // other things' boxes, free where covered
        std::vector<Cover> covers;        // all that is drawn over something
    };
    Obstacles obstacles(std::size_t index, const Box& area, const std::vector<Box>& taken) const;
    bool fits(const Box& at, const Obstacles& near) const;
    bool find(std::size_t index, Size size, const std::vector<Box>& taken, Box& out) const;
    // How far boxes may meet or poke out without counting: far below a pixel.
    float slack() const;
    // Whether something drawn after `order` hides the whole of `box`.
    bool hidden(const Box& box, std::size_t order) const;

    std::vector<Placed> search() const;

    float unit_ = 1;
    std::vector<Name> names_;
    std::vector<Cover> covers_;
    std::vector<Box> texts_;
    // The last frame's inputs and answer: most frames draw the same boxes as the one before.
    struct Inputs {
        float unit = 0;
        std::vector<Name> names;
        std::vector<Cover> covers;
        std::vector<Box> texts;
    };
    Inputs placedFor_;
    bool havePlaced_ = false;
    std::vector<Placed> placed_;
};

}  // namespace desktop
