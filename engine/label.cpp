/*
 * Builds the two kinds of label and works out the content size of each from its text. The
 * factories fill in the fields and then compute the size; later changes of text or box compute it
 * again through updateSize. Character-map labels measure in fixed cells and hold a reference to
 * their picture, while system-font labels are estimated from code points, an average glyph width
 * and the wrapping box.
 */
#include "engine/label.h"

#include <algorithm>
#include <cmath>

#include "engine/director.h"
#include "engine/texture_cache.h"

namespace engine {

namespace {

// Width of an average glyph, as a share of the font size, for the headless size estimate.
constexpr float kGlyphWidthShare = 0.6f;

// Code points, not bytes: the Korean and Chinese texts are UTF-8.
std::size_t codePoints(const std::string& s, std::size_t from, std::size_t to) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a three-byte Korean
    // syllable counts once.
    std::size_t n = 0;
    for (std::size_t i = from; i < to; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size,
                                   const Size& dimensions, TextHAlignment hAlign,
                                   TextVAlignment vAlign) {
    auto* label = new Label();
    label->font_ = font;
    label->fontSize_ = size;
    label->dimensions_ = dimensions;
    label->hAlign_ = hAlign;
    label->vAlign_ = vAlign;
    // Comes after the font size and box are stored, because setString computes the size from them.
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startChar) {
    auto* label = new Label();
    label->charMap_ = charMapFile;
    label->itemWidth_ = std::max(0, itemWidth);
    label->itemHeight_ = std::max(0, itemHeight);
    label->startChar_ = startChar;
    if (!charMapFile.empty()) {
        label->texture_ = Director::getInstance()->getTextureCache()->addImage(charMapFile);
        // This reference keeps the picture alive for the label's lifetime and is given back in the
        // destructor. Without a texture the label has no cells but keeps its size.
        if (label->texture_) label->texture_->retain();
    }
    label->updateSize();
    label->autorelease();
    return label;
}

Label::~Label() {
    if (texture_) texture_->release();
}

void Label::setString(const std::string& text) {
    text_ = text;
    updateSize();
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(width, height);
    updateSize();
}

int Label::cellCount() const {
    // Also guards the divisions below against a zero cell size.
    if (!texture_ || itemWidth_ <= 0 || itemHeight_ <= 0) return 0;
    Size picture = texture_->getContentSize();
    // Partial cells at the edges are dropped: a 100 by 40 picture with 16 by 16 cells gives 6
    // columns and 2 rows, so 12 cells.
    int columns = static_cast<int>(picture.width) / itemWidth_;
    int rows = static_cast<int>(picture.height) / itemHeight_;
    return columns * rows;
}

int Label::cellForChar(unsigned char c) const {
    // With startChar 48, the character '5' (53) gives cell 5. The unsigned type keeps bytes above
    // 127 from turning negative.
    int cell = static_cast<int>(c) - startChar_;
    return cell >= 0 && cell < cellCount() ? cell : -1;
}

void Label::updateSize() {
    if (isCharMap()) {
        // One cell per byte; a character with no cell in the picture still takes its width.
        setContentSize(
            Size(static_cast<float>(text_.size() * itemWidth_), static_cast<float>(itemHeight_)));
        return;
    }
    // At font size 20 a glyph counts as 12 wide, so 20 characters take 240. In a box 100 wide that
    // is ceil(2.4) = 3 lines, 60 high.
    float glyph = kGlyphWidthShare * fontSize_;
    float widest = 0;
    int lines = 0;
    float boxWidth = dimensions_.width;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text_.find('\n', start);
        if (end == std::string::npos) end = text_.size();
        float width = static_cast<float>(codePoints(text_, start, end)) * glyph;
        // A box wraps long lines; each wrap adds a line.
        int wraps =
            boxWidth > 0 && width > boxWidth ? static_cast<int>(std::ceil(width / boxWidth)) : 1;
        widest = std::max(widest, boxWidth > 0 ? std::min(width, boxWidth) : width);
        lines += wraps;
        // Tested after the line is counted, so empty text is one line high and a trailing newline
        // adds an empty line.
        if (end >= text_.size()) break;
        start = end + 1;
    }
    Size size(widest, static_cast<float>(lines) * fontSize_);
    // Each box side applies on its own: a width with zero height fixes the width and lets the
    // height follow the wrapped lines.
    if (dimensions_.width > 0) size.width = dimensions_.width;
    if (dimensions_.height > 0) size.height = dimensions_.height;
    setContentSize(size);
}

}  // namespace engine
