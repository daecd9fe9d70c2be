/*
 * Draws a page of random words and cuts screen-sized pictures out of it, as if it were scrolled.
 * The constructor does the costly part: it renders each letter once, lays the letters out as rows
 * of grey and derives the video luma from them. `picture` then only copies rows and fills in
 * neutral colour. The random generator keeps its default seed, so pages of the same size have the
 * same text.
 */
#include "tests/support/text_page.h"

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

#include <freetype/freetype.h>

namespace pavo::test {
namespace {

constexpr const char* fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr int fontPixels = 26;
constexpr Size cell{16, 32};
// Rows from the top of a cell down to the line that the letters stand on.
constexpr int baseline = 24;

/// Each letter's grey levels, a `cell` of them.
std::map<char, Bytes> drawLetters() {
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    // Frees the library on each way out, also when the font is missing, and the face along with
    // it.
    const std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> owner(library,
                                                                             FT_Done_FreeType);
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile, 0, &face) != 0) throw std::runtime_error("no DejaVu font");
    FT_Set_Pixel_Sizes(face, 0, fontPixels);

    std::map<char, Bytes> letters;
    for (char letter = ' '; letter <= 'z'; ++letter) {
        FT_Load_Char(face, letter, FT_LOAD_RENDER);
        const FT_Bitmap& ink = face->glyph->bitmap;
        Bytes& greys = letters[letter];
        for (int i = 0; i < cell.width * cell.height; ++i) {
            // Both are unsigned, so a pixel left of the glyph or above it wraps to a huge number
            // and fails the single comparison below. A glyph with `bitmap_top` 20 starts at row 4
            // of the cell: 4 - 24 + 20 = 0.
            const unsigned x = i % cell.width - face->glyph->bitmap_left;
            const unsigned y = i / cell.width - baseline + face->glyph->bitmap_top;
            const bool isInked = x < ink.width && y < ink.rows;
            // FreeType gives 255 for full ink; turned round, the text is black on white.
            greys.push_back(isInked ? 255 - ink.buffer[y * ink.pitch + x] : 255);
        }
    }
    return letters;
}

// Adds whole words, so the line may be longer than `length` but is not shorter.
std::string randomLine(std::size_t length, std::minstd_rand& random) {
    constexpr std::array words{"the",      "tablet", "shows", "a",      "second", "screen",
                               "while",    "every",  "frame", "of",     "text",   "scrolls",
                               "by",       "and",    "touch", "comes",  "back",   "quickly,",
                               "Pavoline", "60",     "(fps)", "sharp.", "with",   "sound"};
    std::string line;
    while (line.size() < length) line += std::string(words[random() % words.size()]) + ' ';
    return line;
}

}  // namespace

// The page's height is rounded up to whole lines of text, so that it can repeat without cutting
// one: 1080 becomes 34 * 32 = 1088.
TextPage::TextPage(Size size)
    : screen_(size),
      size_{size.width, (size.height + cell.height - 1) / cell.height * cell.height} {
    const auto letters = drawLetters();
    std::minstd_rand random;
    for (int top = 0; top < size_.height; top += cell.height) {
        // The extra letter fills a cell that the right edge cuts. At width 1000 there are 62 whole
        // cells, and the 63rd letter gives its first 8 columns.
        const std::string line = randomLine(size_.width / cell.width + 1, random);
        for (int y = 0; y < cell.height; ++y) {
            for (int x = 0; x < size_.width; x += cell.width) {
                const auto greys = letters.at(line[x / cell.width]).begin() + y * cell.width;
                greys_.insert(greys_.end(), greys, greys + std::min(cell.width, size_.width - x));
            }
        }
    }
    lumas_ = greys_;
    // Squeezes full-range grey into the 16 to 235 of video luma, with 127 to round: 0 becomes 16,
    // and 255 becomes 235.
    for (std::uint8_t& level : lumas_) level = 16 + (level * 219 + 127) / 255;
}

ByteView TextPage::rowOf(const Bytes& samples, int y) const {
    const auto width = static_cast<std::size_t>(size_.width);
    // Wraps past the end of the page: with 1088 rows, row 1090 is row 2. `y` must not be negative.
    return ByteView(samples).subspan(y % size_.height * width, width);
}

Picture TextPage::picture(int offset) const {
    constexpr std::uint8_t noColour = 128;
    Picture picture(screen_);
    for (int y = 0; y < screen_.height; ++y) {
        std::ranges::copy(rowOf(lumas_, y + offset), picture.row(Picture::luma, y));
        // The chroma planes have half the width and height, so two rows of luma share one row here
        // and it is filled twice with the same value.
        std::fill_n(picture.row(Picture::blueChroma, y / 2), screen_.width / 2, noColour);
        std::fill_n(picture.row(Picture::redChroma, y / 2), screen_.width / 2, noColour);
    }
    return picture;
}

}  // namespace pavo::test
