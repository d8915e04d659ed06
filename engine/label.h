// Labels: text in a system font (wrapped in an optional box, aligned inside it) and text drawn
// from a picture of fixed-size character cells. Headless they keep their text and a content size.
#pragma once

#include <string>

#include "engine/node.h"

namespace engine {

class Texture;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    // A box of (0, 0) sizes the label to its text (an estimate headless).
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       const Size& dimensions = Size(),
                                       TextHAlignment hAlign = TextHAlignment::LEFT,
                                       TextVAlignment vAlign = TextVAlignment::TOP);
    // Cells of itemWidth by itemHeight in the picture, in code order from startChar.
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                    int startChar);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setTextColor(const Color4B& c) {
        setColor(Color3B(c.r, c.g, c.b));
        setOpacity(c.a);
    }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment a) { hAlign_ = a; }
    void setVerticalAlignment(TextVAlignment a) { vAlign_ = a; }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    const std::string& getSystemFontName() const { return font_; }
    float getSystemFontSize() const { return fontSize_; }
    bool isCharMap() const { return !charMap_.empty(); }
    const std::string& getCharMapFile() const { return charMap_; }
    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }
    int getStartChar() const { return startChar_; }
    // Char map: the cells the picture holds (columns times rows of whole cells), and the cell
    // drawn for a character (-1: none, the character still takes its width).
    int cellCount() const;
    int cellForChar(unsigned char c) const;

    // The char map's picture, held like a sprite holds its own (null for system fonts).
    Texture* getTexture() const { return texture_; }
    ~Label() override;

protected:
    Label() { setAnchorPoint({0.5f, 0.5f}); }

private:
    void updateSize();
    std::string text_;
    std::string font_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    std::string charMap_;
    int itemWidth_ = 0, itemHeight_ = 0, startChar_ = 0;
    Texture* texture_ = nullptr;
};

}  // namespace engine
