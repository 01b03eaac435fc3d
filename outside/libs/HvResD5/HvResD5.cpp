// The pictures are drawn here as 16 x 16 character maps, one character per pixel, in the
// classic sixteen-colour toolbar palette plus a few tints. '.' is the background, which is also
// the bottom-left pixel and so the transparent colour of every picture.

#include "HvResD5.h"

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Every picture is kSize by kSize pixels.
constexpr int kSize = 16;
// The value is stored as 0xAARRGGBB, and Disabled reads the channels in that layout.
constexpr uint32_t kBackground = 0xFF808000; // olive, the classic glyph background

// Maps one character of a picture to its colour. known reports whether the character is in the
// palette.
uint32_t PaletteColour(char c, bool& known)
{
    known = true;
    switch (c) {
    case '.':
        return kBackground;
    case 'K':
        return 0xFF000000; // black outline
    case 'W':
        return 0xFFFFFFFF;
    case 'g':
        return 0xFF808080;
    case 's':
        return 0xFFC0C0C0;
    case 'r':
        return 0xFF800000;
    case 'R':
        return 0xFFFF0000;
    case 'p':
        return 0xFFFF9CAA; // eraser pink
    case 'Y':
        return 0xFFFFE040; // gold
    case 'o':
        return 0xFFC89000; // dark gold
    case 'w':
        return 0xFF804000; // brown
    case 't':
        return 0xFFE0B070; // cardboard
    case 'T':
        return 0xFFF4D49C; // light cardboard
    case 'b':
        return 0xFF000080;
    case 'B':
        return 0xFF2060E0;
    case 'l':
        return 0xFFC8E4FF; // lens
    case 'c':
        return 0xFF008080;
    case 'n':
        return 0xFF008000;
    case 'G':
        return 0xFF30C030;
    case 'f':
        return 0xFFFFCC99; // face
    // An unknown character yields the background but clears known, and Decode then rejects the
    // whole picture.
    default:
        known = false;
        return kBackground;
    }
}

using Art = std::array<const char*, kSize>;

// 8: lookup (a magnifying glass).
const Art kLookup = {
    "................",
    "....KKKK........",
    "..KKWWllKK......",
    "..KWWllllK......",
    ".KWlllllllK.....",
    ".KWlllllllK.....",
    ".KllllllllK.....",
    ".KllllllllK.....",
    "..KllllllK......",
    "..KKllllKKK.....",
    "....KKKKKwwK....",
    ".........KwwwK..",
    "..........KwwwK.",
    "...........KwwwK",
    "............KwK.",
    ".............K..",
};

// 9: calendar.
const Art kCalendar = {
    "...gg.....gg....",
    ".KKggKKKKKggKKK.",
    ".KRRRRRRRRRRRRK.",
    ".KRRRRRRRRRRRRK.",
    ".KKKKKKKKKKKKKK.",
    ".KWWWWWWWWWWWWK.",
    ".KWggWggWggWgWK.",
    ".KWWWWWWWWWWWWK.",
    ".KWggWggWRRWgWK.",
    ".KWWWWWWWWWWWWK.",
    ".KWggWggWggWgWK.",
    ".KWWWWWWWWWWWWK.",
    ".KWggWggWWWWWWK.",
    ".KWWWWWWWWWWWWK.",
    ".KKKKKKKKKKKKKK.",
    "................",
};

// 2: save (a diskette).
const Art kSave = {
    "................",
    ".KKKKKKKKKKKKKK.",
    ".KbKWWWWWWWWKbK.",
    ".KbKWWWWWWWWKbK.",
    ".KbKWggggggWKbK.",
    ".KbKWWWWWWWWKbK.",
    ".KbKWggggggWKbK.",
    ".KbKKKKKKKKKKbK.",
    ".KbbbbbbbbbbbbK.",
    ".KbbKKKKKKKKbbK.",
    ".KbbKssssKsKbbK.",
    ".KbbKssssKsKbbK.",
    ".KbbKssssKsKbbK.",
    "..KbKKKKKKKKbbK.",
    "...KKKKKKKKKKKK.",
    "................",
};

// 3: open (an opened folder).
const Art kOpen = {
    "................",
    "................",
    ".KKKK...........",
    "KYYYYK..........",
    "KYYYYKKKKKKK....",
    "KYYYYYYYYYYK....",
    "KYYKKKKKKKKKKKK.",
    "KYKooooooooooooK",
    "KYKoooooooooooK.",
    "KKoooooooooooK..",
    "KKooooooooooK...",
    "KooooooooooK....",
    "KKKKKKKKKKKK....",
    "................",
    "................",
    "................",
};

// 5: list views (small pictures in rows).
const Art kViews = {
    "................",
    ".KKK.KKKKKKKKKK.",
    ".KBK.K........K.",
    ".KKK.KKKKKKKKKK.",
    "................",
    ".KKK.KKKKKKKKKK.",
    ".KBK.K........K.",
    ".KKK.KKKKKKKKKK.",
    "................",
    ".KKK.KKKKKKKKKK.",
    ".KBK.K........K.",
    ".KKK.KKKKKKKKKK.",
    "................",
    "................",
    "................",
    "................",
};

// 47: delete (a red cross).
const Art kDelete = {
    "................",
    "................",
    "................",
    "..rRr......rRr..",
    "...rRr....rRr...",
    "....rRr..rRr....",
    ".....rRrrRr.....",
    "......rRRr......",
    "......rRRr......",
    ".....rRrrRr.....",
    "....rRr..rRr....",
    "...rRr....rRr...",
    "..rRr......rRr..",
    "................",
    "................",
    "................",
};

// 4: clear (an eraser); the library adds the disabled image.
const Art kClear = {
    "................",
    "................",
    "........KKK.....",
    ".......KpppK....",
    "......KpppppK...",
    ".....KpppppppK..",
    "....KWKpppppppK.",
    "...KWWWKpppppK..",
    "..KWWWWWKpppK...",
    ".KWWWWWWWKpK....",
    "..KWWWWWWWK.....",
    "...KWWWWWK......",
    "....KKKKK.......",
    "................",
    "..ggg.gggg.gg...",
    "................",
};

// 39: users (two people).
const Art kUsers = {
    "................",
    "..........KKK...",
    ".........KfffK..",
    "....KKK..KfffK..",
    "...KfffK.KfffK..",
    "...KfffK..KKK...",
    "...KfffK.KnnnK..",
    "....KKK.KnGnnnK.",
    "...KKKKKKGnnnnK.",
    "..KBBBBBKnnnnnK.",
    ".KBlBBBBBKnnnnK.",
    ".KBlBBBBBKKKKKK.",
    ".KBBBBBBBK......",
    ".KBBBBBBBK......",
    ".KKKKKKKKK......",
    "................",
};

// 44: currency (a gold coin with the yuan sign).
const Art kCurrency = {
    ".....KKKKK......",
    "...KKoYYYoKK....",
    "..KoYYYYYYYoK...",
    ".KoYwYYYYYwYoK..",
    ".KYYYwYYYwYYYK..",
    "KoYYYYwYwYYYYoK.",
    "KYYYYYYwYYYYYYK.",
    "KYYYYwwwwwYYYYK.",
    "KYYYYYYwYYYYYYK.",
    "KoYYYwwwwwYYYoK.",
    ".KYYYYYwYYYYYK..",
    ".KoYYYYwYYYYoK..",
    "..KoYYYYYYYoK...",
    "...KKoooooKK....",
    ".....KKKKK......",
    "................",
};

// 61: supplier (a delivery lorry).
const Art kSupplier = {
    "................",
    "................",
    "................",
    "KKKKKKKKKK......",
    "KWWWWWWWWK......",
    "KWWWWWWWWKKKKK..",
    "KWWWWWWWWKllKBK.",
    "KWWWWWWWWKllKBBK",
    "KWWWWWWWWKKKKBBK",
    "KWWWWWWWWKBBBBBK",
    "KBBBBBBBBBBBBBBK",
    "KKKKKKKKKKKKKKKK",
    "..KKK......KKK..",
    ".KKsKK....KKsKK.",
    "..KKK......KKK..",
    "................",
};

// 68: item (a cardboard box).
const Art kItem = {
    "................",
    "......KKKK......",
    "....KKTTTTKK....",
    "..KKTTTTTTTTKK..",
    ".KTTTTTTTTTTTTK.",
    ".KKKTTTTTTTTKKK.",
    ".KttKKKTTKKKwwK.",
    ".KttttttKwwwwwK.",
    ".KttttttKwwwwwK.",
    ".KttttttKwwwwwK.",
    ".KttttttKwwwwwK.",
    ".KttttttKwwwwwK.",
    ".KKttttttKwwwKK.",
    "...KKtttKwwKK...",
    ".....KKKKKK.....",
    "................",
};

// 81: footer (a page with its footer band).
const Art kFooter = {
    "..KKKKKKKKK.....",
    "..KWWWWWWWKK....",
    "..KWggggWWKWK...",
    "..KWWWWWWWKKKK..",
    "..KWggggggggWK..",
    "..KWWWWWWWWWWK..",
    "..KWggggggggWK..",
    "..KWWWWWWWWWWK..",
    "..KWggggggWWWK..",
    "..KWWWWWWWWWWK..",
    "..KWWWWWWWWWWK..",
    "..KBBBBBBBBBBK..",
    "..KBWWWWBBBBBK..",
    "..KBBBBBBBBBBK..",
    "..KKKKKKKKKKKK..",
    "................",
};

// A picture's art together with its layout.
struct PictureEntry {
    const Art* art;
    // When true, Build places a generated disabled image to the right of the normal one.
    bool withDisabled; // strip of two: normal and disabled
};

// The map is keyed by picture id, and std::map keeps the ids sorted, which GetMaxBmpID relies on.
const std::map<int32_t, PictureEntry>& Catalogue()
{
    static const std::map<int32_t, PictureEntry> catalogue = {
        { 2, { &kSave, false } },
        { 3, { &kOpen, false } },
        { 4, { &kClear, true } },
        { 5, { &kViews, false } },
        { 8, { &kLookup, false } },
        { 9, { &kCalendar, false } },
        { 39, { &kUsers, false } },
        { 44, { &kCurrency, false } },
        { 47, { &kDelete, false } },
        { 61, { &kSupplier, false } },
        { 68, { &kItem, false } },
        { 81, { &kFooter, false } },
    };
    return catalogue;
}

// A built picture held in Build's cache.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Turns a character map into row-major pixels. It returns false when a row is null or not exactly
// kSize characters long, or when it holds a character outside the palette.
bool Decode(const Art& art, std::vector<uint32_t>& out)
{
    // Starts from the background, so a rejected map never leaves unset pixels.
    out.assign(kSize * kSize, kBackground);
    for (int y = 0; y < kSize; ++y) {
        const char* row = art[static_cast<size_t>(y)];
        if (!row || std::strlen(row) != kSize)
            return false;
        for (int x = 0; x < kSize; ++x) {
            bool known = false;
            // The pixel index is y * kSize + x. For example, x 3 in row 2 is index 35.
            out[static_cast<size_t>(y * kSize + x)] = PaletteColour(row[x], known);
            if (!known)
                return false;
        }
    }
    return true;
}

// The disabled look: the picture's outline and dark parts embossed in grey on the background.
std::vector<uint32_t> Disabled(const std::vector<uint32_t>& image)
{
    // Clamps coordinates into the picture, so a border pixel is compared with itself rather than
    // with pixels outside.
    auto at = [&](int x, int y) {
        x = x < 0 ? 0 : (x >= kSize ? kSize - 1 : x);
        y = y < 0 ? 0 : (y >= kSize ? kSize - 1 : y);
        return image[static_cast<size_t>(y * kSize + x)];
    };
    std::vector<bool> marked(kSize * kSize, false);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint32_t p = at(x, y);
            if (p == kBackground)
                continue;
            // Adds the red, green and blue channels. A sum below 384 means an average under 128,
            // so the pixel counts as dark. Black 'K' gives 0. The eraser pink 0xFFFF9CAA gives 255
            // + 156 + 170 = 581 and is not dark.
            int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
            // Any non-background pixel next to the background lies on the outline, whatever its
            // brightness.
            bool edge = at(x - 1, y) == kBackground || at(x + 1, y) == kBackground
                || at(x, y - 1) == kBackground || at(x, y + 1) == kBackground;
            marked[static_cast<size_t>(y * kSize + x)] = sum < 384 || edge;
        }
    std::vector<uint32_t> out(kSize * kSize, kBackground);
    // The first pass puts a white highlight one pixel down and to the right of each marked pixel.
    // Marks in the last row or column get no highlight.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (marked[static_cast<size_t>(y * kSize + x)] && x + 1 < kSize && y + 1 < kSize)
                out[static_cast<size_t>((y + 1) * kSize + x + 1)] = 0xFFFFFFFF;
    // The second pass paints the marked pixels grey over the highlights, so white remains only
    // where a highlight falls on an unmarked pixel. This gives the embossed look.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (marked[static_cast<size_t>(y * kSize + x)])
                out[static_cast<size_t>(y * kSize + x)] = 0xFF808080;
    return out;
}

// Returns the cached picture for an id, or builds it and caches it. A missing id or a rejected map
// returns null and is not cached.
const Picture* Build(int32_t id)
{
    // The mutex makes concurrent LoadBmp calls build each picture once and guards the cache map.
    static std::mutex mutex;
    static std::map<int32_t, Picture> built;
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = built.find(id); it != built.end())
        return &it->second;
    // The lookup result is checked against the end of the same static map.
    auto entry = Catalogue().find(id);
    if (entry == Catalogue().end())
        return nullptr;
    std::vector<uint32_t> image;
    if (!Decode(*entry->second.art, image))
        return nullptr;
    Picture picture;
    picture.height = kSize;
    // A single picture keeps the decoded image as it is. A strip of two is twice as wide.
    if (!entry->second.withDisabled) {
        picture.width = kSize;
        picture.pixels = std::move(image);
    } else {
        std::vector<uint32_t> disabled = Disabled(image);
        picture.width = 2 * kSize;
        // The strip holds 2 * kSize * kSize = 512 pixels, laid out in rows of 32.
        picture.pixels.resize(static_cast<size_t>(2 * kSize * kSize));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // The normal image fills columns 0 to 15 of each strip row, and the disabled image
                // fills columns 16 to 31. For example, pixel (3, 2) goes to index 67 in the normal
                // half and 83 in the disabled half.
                picture.pixels[static_cast<size_t>(y * 2 * kSize + x)]
                    = image[static_cast<size_t>(y * kSize + x)];
                picture.pixels[static_cast<size_t>(y * 2 * kSize + kSize + x)]
                    = disabled[static_cast<size_t>(y * kSize + x)];
            }
    }
    // Cache entries are never erased, and std::map does not move its elements, so the returned
    // pointer stays valid for the rest of the process.
    return &built.emplace(id, std::move(picture)).first->second;
}

} // namespace

// Returns the highest id in the catalogue, which is 81. Ids below it that have no entry make
// LoadBmp return 0.
extern "C" int32_t GetMaxBmpID(void) noexcept
{
    try {
        return Catalogue().rbegin()->first;
    } catch (...) {
        return 0;
    }
}

// Fills image with the size and pixels of picture id and returns 1. It returns 0 for a null image,
// an unknown id or a failed build.
extern "C" int32_t LoadBmp(HvBmpImage* image, int32_t id) noexcept
{
    if (!image)
        return 0;
    try {
        const Picture* picture = Build(id);
        if (!picture)
            return 0;
        image->width = picture->width;
        image->height = picture->height;
        // The pixels belong to the cache and stay valid for the process. The caller receives a
        // pointer to them, not a copy.
        image->pixels = picture->pixels.data();
        return 1;
    } catch (...) {
        return 0; // no memory to build the picture
    }
}
