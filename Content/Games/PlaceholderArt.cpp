#include "Content/Games/PlaceholderArt.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/iOS/SystemFonts.h"

namespace GamesContent
{
namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr const char* kFamily = "DejaVu Sans";
constexpr ColorRGBA32 kWhite(255, 255, 255, 255);
constexpr ColorRGBA32 kBlack(20, 20, 24, 255);
constexpr ColorRGBA32 kRed(200, 30, 40, 255);

// With alpha from 0 to 1 the result lies between the two bytes, so the cast cannot overflow.
// Rounding instead of truncating lets alpha 1 give exactly the upper value.
uint8_t Mix(uint8_t under, uint8_t over, float alpha)
{
    return uint8_t(std::lround(float(under) + (float(over) - float(under)) * alpha));
}

// Blends the colour at the pixel (y from the top) with the coverage; outside the canvas nothing.
void Blend(DrawnTexture& canvas, int32_t x, int32_t y, ColorRGBA32 colour, float coverage)
{
    // This test is the clipping for shapes and glyphs alike, so callers may draw partly or wholly
    // outside the canvas.
    if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height || coverage <= 0)
        return;
    // The row is flipped here: on a canvas 128 high, y 0 lands in stored row 127 and y 127 in row
    // 0.
    ColorRGBA32& texel = canvas.texels[size_t(canvas.height - 1 - y) * size_t(canvas.width) + size_t(x)];
    const float alpha = std::min(coverage, 1.0f) * float(colour.a) / 255.0f;
    texel.r = Mix(texel.r, colour.r, alpha);
    texel.g = Mix(texel.g, colour.g, alpha);
    texel.b = Mix(texel.b, colour.b, alpha);
    // Alpha builds up towards 255 and never falls, so painting with a transparent colour cannot
    // cut a hole. A texel at 200 painted with alpha 220 becomes 200 + 55 * 220 / 255, about 247.
    texel.a = uint8_t(std::lround(float(texel.a) + (255.0f - float(texel.a)) * alpha));
}

// Fills every pixel whose centre's signed distance (negative inside) the function gives.
template<class Distance>
void FillShape(DrawnTexture& canvas, ColorRGBA32 colour, Distance distance)
{
    // Coverage is 0.5 minus the distance at the pixel's centre, which gives an edge one pixel
    // wide: a centre on the outline gets 0.5, one half a pixel inside gets 1 and one half a pixel
    // outside gets 0. The distance must therefore be in pixels. The whole canvas is visited
    // whatever the shape's size.
    for (int32_t y = 0; y < canvas.height; ++y)
        for (int32_t x = 0; x < canvas.width; ++x)
            Blend(canvas, x, y, colour, std::clamp(0.5f - distance(float(x) + 0.5f, float(y) + 0.5f), 0.0f, 1.0f));
}

// Scales the colour but keeps its alpha. The factor must stay between 0 and 1, since a product
// above 255 would not fit the byte.
ColorRGBA32 Darker(ColorRGBA32 colour, float factor)
{
    return ColorRGBA32(uint8_t(float(colour.r) * factor), uint8_t(float(colour.g) * factor),
                       uint8_t(float(colour.b) * factor), colour.a);
}

// A disc with a darker rim.
void RimmedDisc(DrawnTexture& canvas, float x, float y, float radius, ColorRGBA32 colour)
{
    // The full disc goes first and the smaller one covers its middle, which leaves the rim. With
    // radius 31 the inner disc has radius 26.04, so the rim is about 5 pixels wide.
    FillDisc(canvas, x, y, radius, Darker(colour, 0.55f));
    FillDisc(canvas, x, y, radius * 0.84f, colour);
}

// The suit's mark: hearts and diamonds red, spades and clubs black, each its own shape.
void DrawSuit(DrawnTexture& canvas, int32_t suit, float x, float y, float size)
{
    // CardArt repeats this rule for the rank text, so both places must change together.
    const ColorRGBA32 colour = suit == 0 || suit == 2 ? kRed : kBlack;
    const float r = size * 0.5f;
    switch (suit)
    {
    // Equal outer and inner radii make FillStar draw a plain polygon; four corners with the first
    // at the top give a diamond standing on its point.
    case 0: FillStar(canvas, x, y, r, r, 4, colour); break;
    case 1:
        FillDisc(canvas, x, y - r * 0.45f, r * 0.42f, colour);
        FillDisc(canvas, x - r * 0.45f, y + r * 0.1f, r * 0.42f, colour);
        FillDisc(canvas, x + r * 0.45f, y + r * 0.1f, r * 0.42f, colour);
        // The stem starts at the mark's middle and so overlaps the discs, which leaves no gap
        // between them.
        FillRect(canvas, x - r * 0.1f, y, r * 0.2f, r * 0.9f, colour);
        break;
    case 2:
        FillDisc(canvas, x - r * 0.42f, y - r * 0.25f, r * 0.48f, colour);
        FillDisc(canvas, x + r * 0.42f, y - r * 0.25f, r * 0.48f, colour);
        FillStar(canvas, x, y + r * 0.25f, r * 0.8f, r * 0.8f, 3, colour);
        break;
    default:
        FillStar(canvas, x, y - r * 0.1f, r * 0.85f, r * 0.85f, 4, colour);
        FillRect(canvas, x - r * 0.1f, y, r * 0.2f, r * 0.9f, colour);
        break;
    }
}

// Picks one of eight colours and repeats after them, so 9 gives the same as 1. A negative index
// works too: the cast wraps it, and as eight divides the wrap size, -1 gives the last colour.
ColorRGBA32 Hue(int32_t index)
{
    static constexpr ColorRGBA32 kHues[] = {{220, 60, 60, 255},  {60, 170, 80, 255},  {60, 110, 220, 255},
                                            {230, 190, 40, 255}, {170, 70, 200, 255}, {40, 180, 190, 255},
                                            {240, 130, 40, 255}, {130, 130, 140, 255}};
    return kHues[size_t(index) % std::size(kHues)];
}

// Appends four vertices of its own for each face, because neighbouring faces need different
// normals at a shared corner. The corners must run round the face in order, with the cross product
// of the first two edges along the normal; the triangles 0, 1, 2 and 0, 2, 3 then keep that
// winding.
void AddQuad(MeshShape& shape, const Vector3f (&corners)[4], const Vector3f& normal)
{
    // Taken before the vertices are added, so the indices point at this quad and not at those
    // already in the shape.
    const uint32_t base = uint32_t(shape.positions.size());
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        shape.positions.push_back(corners[i]);
        shape.normals.push_back(normal);
        shape.uvs.insert(shape.uvs.end(), {uv[i][0], uv[i][1]});
    }
    for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        shape.indices.push_back(base + i);
}

// Angle 0 points along +z and a quarter turn along +x. With radius 1 and y 0 the result doubles as
// an outward unit normal, and with radius -1 as an inward one.
Vector3f OnCircle(float radius, float radians, float y)
{
    return Vector3f(radius * std::sin(radians), y, radius * std::cos(radians));
}

// A flat fan of the circle at the height, facing up or down.
void AddCap(MeshShape& shape, float radius, float y, bool up, int32_t segments)
{
    // The centre takes the next free index and the rim follows it, so rim point i is at centre + 1
    // + i.
    const uint32_t centre = uint32_t(shape.positions.size());
    const Vector3f normal(0, up ? 1.0f : -1.0f, 0);
    shape.positions.emplace_back(0, y, 0);
    shape.normals.push_back(normal);
    shape.uvs.insert(shape.uvs.end(), {0.5f, 0.5f});
    // Runs one past the segment count: the last rim point repeats the first, so the final triangle
    // can use b = a + 1 without wrapping. Eight segments give nine rim points and eight triangles.
    // The count must be positive, since the angle is divided by it.
    for (int32_t i = 0; i <= segments; ++i)
    {
        const float angle = 2 * kPi * float(i) / float(segments);
        shape.positions.push_back(OnCircle(radius, angle, y));
        shape.normals.push_back(normal);
        shape.uvs.insert(shape.uvs.end(), {0.5f + 0.5f * std::sin(angle), 0.5f + 0.5f * std::cos(angle)});
    }
    for (int32_t i = 0; i < segments; ++i)
    {
        const uint32_t a = centre + 1 + uint32_t(i), b = a + 1;
        // Going from a to b turns from +z towards +x, and that order seen from the centre faces
        // up; swapping the two turns the triangle to face down.
        shape.indices.insert(shape.indices.end(), up ? std::initializer_list<uint32_t>{centre, a, b}
                                                     : std::initializer_list<uint32_t>{centre, b, a});
    }
}
} // namespace

// Keeps the FreeType handles out of the header. Both stay null until opened, and the other methods
// take a null face to mean that there is no font.
struct PlaceholderFont::Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Opens the font at the first call and keeps it until the program ends. Width and Draw change the
// face's size and its single glyph slot, so calls on this shared object must not overlap between
// threads.
PlaceholderFont& PlaceholderFont::Shared()
{
    static PlaceholderFont font;
    return font;
}

// Each step runs only if the one before it worked, so m_Error holds the first failure and stays as
// it was on success. A failure leaves the face null, and text then measures 0 and draws nothing
// instead of stopping the drawing.
PlaceholderFont::PlaceholderFont() : m_Face(std::make_unique<Face>())
{
    const SystemFontRecord record = LookupSystemFont(kFamily, false, false);
    // The family is compared as well, so a record for some other family counts as not installed
    // and labels do not change their look from one machine to another.
    if (record.familyName != kFamily || record.filePath.empty())
        m_Error = std::string("the font ") + kFamily + " is not installed";
    else if (FT_Init_FreeType(&m_Face->library) != 0)
        m_Error = "FreeType cannot start";
    else if (FT_New_Face(m_Face->library, record.filePath.c_str(), 0, &m_Face->face) != 0)
        m_Error = "FreeType cannot read " + record.filePath;
}

PlaceholderFont::~PlaceholderFont()
{
    // The face goes before its library, because closing the library frees the faces it still owns
    // and the face's handle would then dangle. The two null tests cover a constructor that stopped
    // halfway.
    if (m_Face->face)
        FT_Done_Face(m_Face->face);
    if (m_Face->library)
        FT_Done_FreeType(m_Face->library);
}

// Sums the advances of the glyphs, in pixels, without kerning. It also leaves the face set to this
// pixel height, which Draw relies on. Each byte is looked up as a character code of its own, so
// text should be ASCII. A glyph that fails to load adds nothing.
int32_t PlaceholderFont::Width(std::string_view text, int32_t pixelHeight) const
{
    if (!m_Face->face || FT_Set_Pixel_Sizes(m_Face->face, 0, FT_UInt(pixelHeight)) != 0)
        return 0;
    int32_t width = 0;
    for (const char c : text)
        if (FT_Load_Char(m_Face->face, FT_ULong(static_cast<unsigned char>(c)), FT_LOAD_DEFAULT) == 0)
            width += int32_t(m_Face->face->glyph->advance.x >> 6);
    // Advances come in 1/64 pixel, so the shift by 6 turns 640 into 10 pixels.
    return width;
}

// Centres the text on (x, y) and blends each glyph's coverage in the colour.
void PlaceholderFont::Draw(DrawnTexture& canvas, std::string_view text, float x, float y, int32_t pixelHeight,
                           ColorRGBA32 colour) const
{
    // Besides measuring, this sets the pixel size that the metrics and glyphs below depend on. A
    // width of 0 covers a missing font, a refused size and empty text.
    const int32_t width = Width(text, pixelHeight);
    if (width == 0)
        return;
    FT_Face face = m_Face->face;
    // The ascender and descender centre the line on y.
    const float ascender = float(face->size->metrics.ascender >> 6);
    const float descender = float(face->size->metrics.descender >> 6);
    // The descender is negative. With ascender 20 and descender -4 the baseline lies 8 below y, so
    // the line reaches from y - 12 to y + 12.
    const int32_t baseline = int32_t(std::lround(y + (ascender + descender) * 0.5f));
    int32_t penX = int32_t(std::lround(x - float(width) * 0.5f));
    for (const char c : text)
    {
        if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(c)), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column)
            {
                // Rows are pitch bytes apart, which may be more than the bitmap's width because of
                // padding.
                const uint8_t coverage = bitmap.buffer[int(row) * bitmap.pitch + int(column)];
                // bitmap_top counts upwards from the baseline to the bitmap's first row while y
                // grows downwards here, hence the subtraction.
                Blend(canvas, penX + glyph->bitmap_left + int32_t(column), baseline - glyph->bitmap_top + int32_t(row),
                      colour, float(coverage) / 255.0f);
            }
        // The pen moves by the same whole-pixel advance that Width summed, which keeps the text
        // centred.
        penX += int32_t(glyph->advance.x >> 6);
    }
}

// Both sizes must not be negative, since they are cast to unsigned. Texel 0 is the bottom left
// corner.
DrawnTexture Canvas(int32_t width, int32_t height, ColorRGBA32 fill)
{
    return DrawnTexture{width, height, std::vector<ColorRGBA32>(size_t(width) * size_t(height), fill)};
}

void FillDisc(DrawnTexture& canvas, float x, float y, float radius, ColorRGBA32 colour)
{
    FillShape(canvas, colour, [=](float px, float py) { return std::hypot(px - x, py - y) - radius; });
}

// The distance is the largest of the four distances to the sides, so it is negative just where the
// point is inside all of them. Edges on whole numbers come out sharp: with left 1, pixel 1 has its
// centre half a pixel inside and gets full coverage, and pixel 0 gets none.
void FillRect(DrawnTexture& canvas, float left, float top, float width, float height, ColorRGBA32 colour)
{
    FillShape(canvas, colour, [=](float px, float py) {
        return std::max(std::max(left - px, px - (left + width)), std::max(top - py, py - (top + height)));
    });
}

// Draws a star whose corners alternate between the two radii, or a regular polygon when the radii
// are equal. Radius 30, inner 13 and 5 points give ten corners; 30, 30 and 5 give a pentagon. The
// first corner points straight up and the rest follow clockwise. The radius must be positive, as a
// polygon shrunk to a point has edges of length 0, by which the distance is divided.
void FillStar(DrawnTexture& canvas, float x, float y, float radius, float inner, int32_t points, ColorRGBA32 colour)
{
    const int32_t corners = radius == inner ? points : points * 2;
    std::vector<std::pair<float, float>> polygon;
    for (int32_t i = 0; i < corners; ++i)
    {
        const float r = radius == inner || i % 2 == 0 ? radius : inner;
        const float angle = 2 * kPi * float(i) / float(corners);
        polygon.emplace_back(x + r * std::sin(angle), y - r * std::cos(angle));
    }
    // Inside by the crossing rule; the edge's distance smooths the outline.
    FillShape(canvas, colour, [&](float px, float py) {
        bool inside = false;
        float nearest = 1e9f;
        for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        {
            const auto [xi, yi] = polygon[i];
            const auto [xj, yj] = polygon[j];
            // The first test holds only when the edge's ends lie on different sides of the pixel's
            // row, so yj - yi is never 0 in the division after it. Each edge crossed to the right
            // of the point flips the state, and an odd number of crossings means inside.
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                inside = !inside;
            const float ex = xj - xi, ey = yj - yi;
            // The share of the way along the edge at which the nearest point lies; the clamp keeps
            // it on the edge, so beyond an end the corner itself counts.
            const float t = std::clamp(((px - xi) * ex + (py - yi) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
            nearest = std::min(nearest, std::hypot(px - (xi + t * ex), py - (yi + t * ey)));
        }
        return inside ? -nearest : nearest;
    });
}

void DrawLabel(DrawnTexture& canvas, std::string_view text, float x, float y, int32_t pixelHeight, ColorRGBA32 colour)
{
    PlaceholderFont::Shared().Draw(canvas, text, x, y, pixelHeight, colour);
}

// The low four bits hold the rank, 1 to 13: 0x1B gives 11, which is "J". A rank of 0, 14 or 15
// gives "?" so that the table is not read past its end. The jokers are compared as whole bytes
// before that.
std::string CardRankText(uint8_t card)
{
    if (card == kSmallJoker || card == kBigJoker)
        return "JOKER";
    static constexpr const char* kRanks[] = {"?", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    const uint8_t face = card & 0x0F;
    return kRanks[face <= 13 ? face : 0];
}

DrawnTexture CardArt(uint8_t card)
{
    DrawnTexture art = Canvas(96, 128, ColorRGBA32(0, 0, 0, 0));
    // Two nested rectangles, the second inset by 2 pixels, leave a grey border; the outermost
    // pixel stays transparent.
    FillRect(art, 1, 1, 94, 126, ColorRGBA32(120, 120, 130, 255));
    FillRect(art, 3, 3, 90, 122, ColorRGBA32(250, 250, 246, 255));
    if (card == kSmallJoker || card == kBigJoker)
    {
        const ColorRGBA32 colour = card == kBigJoker ? kRed : kBlack;
        DrawLabel(art, "JOKER", 48, 22, 18, colour);
        FillStar(art, 48, 72, 30, 13, 5, colour);
        return art;
    }
    // The high four bits are the suit: 0x2A is suit 2 with rank 10, so its text and marks are red.
    const int32_t suit = card >> 4;
    const ColorRGBA32 colour = suit == 0 || suit == 2 ? kRed : kBlack;
    DrawLabel(art, CardRankText(card), 20, 18, 22, colour);
    DrawSuit(art, suit, 20, 40, 16);
    DrawSuit(art, suit, 52, 74, 44);
    return art;
}

DrawnTexture CardBackArt()
{
    DrawnTexture art = Canvas(96, 128, ColorRGBA32(0, 0, 0, 0));
    FillRect(art, 1, 1, 94, 126, ColorRGBA32(120, 120, 130, 255));
    FillRect(art, 3, 3, 90, 122, ColorRGBA32(250, 250, 246, 255));
    FillRect(art, 9, 9, 78, 110, ColorRGBA32(30, 60, 150, 255));
    // The marks' centres run from 17 to 79 across and from 17 to 110 down. With radius 6 they stay
    // inside the blue field, which ends at 87 and 119.
    for (int32_t row = 0; row < 7; ++row)
        for (int32_t column = 0; column < 5; ++column)
            FillStar(art, 17.0f + 15.5f * float(column), 17.0f + 15.5f * float(row), 6, 6, 4, ColorRGBA32(90, 130, 220, 255));
    return art;
}

// Copies texels as they are, alpha included, so transparent art replaces what lay under it. Unlike
// the drawing calls it counts from the bottom, matching the stored rows of both textures, so no
// flip is needed. Parts outside the canvas are dropped: with bottom -10 the art's lowest ten rows
// are skipped.
void Blit(DrawnTexture& canvas, const DrawnTexture& art, int32_t left, int32_t bottom)
{
    for (int32_t y = 0; y < art.height; ++y)
    {
        const int32_t row = bottom + y;
        if (row < 0 || row >= canvas.height)
            continue;
        for (int32_t x = 0; x < art.width; ++x)
        {
            const int32_t column = left + x;
            if (column >= 0 && column < canvas.width)
                canvas.texels[size_t(row) * size_t(canvas.width) + size_t(column)] = art.texels[size_t(y) * size_t(art.width) + size_t(x)];
        }
    }
}

DrawnTexture ChipArt(int64_t value)
{
    DrawnTexture art = Canvas(64, 64, ColorRGBA32(0, 0, 0, 0));
    // The colour follows the power of ten: 5 gives hue 0, 50 hue 1 and 500 hue 2. Zero and
    // negative values are raised to 1 first, because they have no logarithm.
    const ColorRGBA32 colour = Hue(int32_t(std::log10(double(std::max<int64_t>(value, 1)))));
    RimmedDisc(art, 32, 32, 31, colour);
    FillDisc(art, 32, 32, 20, kWhite);
    const std::string text = std::to_string(value);
    // From four characters on, the text shrinks from 16 to 11 pixels to fit the white disc, which
    // is 40 across.
    DrawLabel(art, text, 32, 32, text.size() > 3 ? 11 : 16, kBlack);
    return art;
}

DrawnTexture DigitArt(int32_t digit)
{
    DrawnTexture art = Canvas(48, 64, ColorRGBA32(0, 0, 0, 0));
    // Anything but a single digit becomes "?", as a longer number would not fit the narrow canvas.
    DrawLabel(art, digit >= 0 && digit <= 9 ? std::to_string(digit) : "?", 24, 32, 56, kWhite);
    return art;
}

DrawnTexture SectorArt(std::string_view label, ColorRGBA32 colour)
{
    // The canvas itself is filled with the darker colour, so the inset rectangle leaves it showing
    // as a 3 pixel frame.
    DrawnTexture art = Canvas(128, 64, Darker(colour, 0.6f));
    FillRect(art, 3, 3, 122, 58, colour);
    DrawLabel(art, label, 64, 32, 22, kWhite);
    return art;
}

DrawnTexture LampArt(ColorRGBA32 colour, bool lit)
{
    DrawnTexture art = Canvas(48, 48, ColorRGBA32(0, 0, 0, 0));
    // An unlit lamp keeps its hue at about a third of the brightness, and RimmedDisc then darkens
    // its rim once more.
    RimmedDisc(art, 24, 24, 23, lit ? colour : Darker(colour, 0.35f));
    if (lit)
        FillDisc(art, 18, 18, 6, ColorRGBA32(255, 255, 255, 170));
    return art;
}

DrawnTexture AnimalArt(std::string_view name, ColorRGBA32 colour)
{
    DrawnTexture art = Canvas(96, 96, ColorRGBA32(0, 0, 0, 0));
    RimmedDisc(art, 48, 48, 47, colour);
    DrawLabel(art, name, 48, 48, name.size() > 6 ? 14 : 18, kWhite);
    return art;
}

// Shape and colour both repeat after eight, so 3 and 11 differ only in their label. The double
// remainder brings negative numbers into range: -3 becomes 5, the same place at which Hue puts it.
DrawnTexture SymbolArt(int32_t number)
{
    DrawnTexture art = Canvas(64, 64, ColorRGBA32(0, 0, 0, 0));
    const ColorRGBA32 colour = Hue(number);
    // Shape by number: disc, triangle, square, pentagon, star, hexagon, diamond-star, octagon.
    switch (((number % 8) + 8) % 8)
    {
    case 0: FillDisc(art, 32, 32, 30, colour); break;
    // A triangle reaches a full radius above its centre but only half of one below, so it is
    // placed lower than the middle: its corners lie at y 6 and y 51.
    case 1: FillStar(art, 32, 36, 30, 30, 3, colour); break;
    case 2: FillRect(art, 5, 5, 54, 54, colour); break;
    case 3: FillStar(art, 32, 33, 30, 30, 5, colour); break;
    case 4: FillStar(art, 32, 34, 31, 13, 5, colour); break;
    case 5: FillStar(art, 32, 32, 30, 30, 6, colour); break;
    case 6: FillStar(art, 32, 32, 31, 12, 4, colour); break;
    default: FillStar(art, 32, 32, 30, 30, 8, colour); break;
    }
    DrawLabel(art, std::to_string(number), 32, 34, 20, kWhite);
    return art;
}

// Converts hue, chroma and brightness to RGB by hand. Kind 1 has hue 137.5 degrees, or 2.29 sixths
// of the circle, and brightness 0.9, so chroma is 0.675: green gets 0.9, blue 0.422 and red the
// floor of 0.225, which gives (57, 229, 107). Kinds 0 and 1 are bright, 2 and 3 dimmer, and so on;
// from 32 on the colours repeat.
ColorRGBA32 FishColour(int32_t kind)
{
    // Hues stepped by the golden angle, so neighbouring kinds differ most; two brightness rows.
    const float hue = std::fmod(float(((kind % 32) + 32) % 32) * 137.508f, 360.0f) / 60.0f;
    const float value = (kind / 2) % 2 == 0 ? 0.9f : 0.7f;
    const float chroma = value * 0.75f;
    // Rises and falls between 0 and chroma within each pair of sectors, so the colour has no jump
    // where one sector meets the next.
    const float second = chroma * (1 - std::abs(std::fmod(hue, 2.0f) - 1));
    float rgb[3] = {0, 0, 0};
    const int32_t sector = int32_t(hue) % 6;
    // For each sixth of the circle, the channel that gets the full chroma and the one that gets
    // the second value; the third channel stays at the floor.
    const int32_t order[6][2] = {{0, 1}, {1, 0}, {1, 2}, {2, 1}, {2, 0}, {0, 2}};
    rgb[order[sector][0]] = chroma;
    rgb[order[sector][1]] = second;
    const float floor = value - chroma;
    return ColorRGBA32(uint8_t((rgb[0] + floor) * 255), uint8_t((rgb[1] + floor) * 255), uint8_t((rgb[2] + floor) * 255), 255);
}

DrawnTexture FishArt(int32_t kind, int32_t width, int32_t height)
{
    // Small sizes are raised so that at least 2 * kFishArtMargin + 16 pixels remain between the
    // margins. The texture can thus be larger than asked for, and callers should read the size
    // from the result.
    width = std::max(width, 4 * kFishArtMargin + 16);
    height = std::max(height, 4 * kFishArtMargin + 16);
    DrawnTexture art = Canvas(width, height, ColorRGBA32(0, 0, 0, 0));
    const ColorRGBA32 colour = FishColour(kind);
    const float inner = float(kFishArtMargin);
    const float w = float(width) - 2 * inner;
    const float h = float(height) - 2 * inner;
    const float cy = float(height) / 2;
    // The tail: a triangle on the left, pointing into the body.
    const float tail = w * 0.22f;
    // The second limit, 0.45 of the height, keeps the tail within the margins on a long, low fish.
    FillStar(art, inner + tail * 0.55f, cy, std::min(tail * 0.6f, h * 0.45f), std::min(tail * 0.6f, h * 0.45f), 3,
             Darker(colour, 0.7f));
    // The body: discs along the middle, largest in front of the centre.
    const float bodyLeft = inner + tail * 0.8f;
    const float bodyWidth = w - tail * 0.8f;
    const int32_t steps = 12;
    for (int32_t i = 0; i <= steps; ++i)
    {
        const float t = float(i) / float(steps);
        // The radius follows part of a sine arch, from about 0.34 h at the left end to its peak of
        // 0.5 h near t 0.44 and down to about 0.2 h at the right end. The lower bound of 0.05
        // keeps the root's argument positive if the arch is changed.
        const float radius = h * 0.5f * std::sqrt(std::max(0.05f, std::sin(3.14159265f * (0.15f + 0.8f * t))));
        // Shifting by the radius makes the first disc touch the body's left end and the last its
        // right end, so the body ends exactly at the margin.
        const float x = bodyLeft + radius + (bodyWidth - 2 * radius) * t;
        FillDisc(art, x, cy, std::min(radius, h * 0.5f), colour);
    }
    // The fin on the back: its number of points tells the kinds of one colour apart.
    FillStar(art, bodyLeft + bodyWidth * 0.45f, inner + h * 0.18f, h * 0.16f, h * 0.08f, 3 + kind % 5, Darker(colour, 0.6f));
    // The eye, near the head.
    FillDisc(art, inner + w - h * 0.28f, cy - h * 0.12f, std::max(2.0f, h * 0.07f), kWhite);
    // The pupil shares the eye's centre at half its radius, and the minimum sizes of 2 and 1 keep
    // both visible on small fish.
    FillDisc(art, inner + w - h * 0.28f, cy - h * 0.12f, std::max(1.0f, h * 0.035f), ColorRGBA32(20, 20, 20, 255));
    DrawLabel(art, std::to_string(kind), bodyLeft + bodyWidth * 0.45f, cy + h * 0.05f,
              std::clamp(int32_t(h * 0.4f), 10, 48), kWhite);
    return art;
}

DrawnTexture WaterArt(int32_t number)
{
    // The three remainders have periods 3, 2 and 4, so a colour comes back after twelve numbers.
    // Number 5 gives (70, 100, 150). The number must not be negative, or the channels could drop
    // below 0. The highest values leave room for the 30 and 40 added to the waves below.
    const ColorRGBA32 deep(uint8_t(20 + 25 * (number % 3)), uint8_t(70 + 30 * (number % 2)), uint8_t(130 + 20 * (number % 4)), 255);
    DrawnTexture art = Canvas(256, 256, deep);
    for (int32_t band = 0; band < 8; ++band)
        for (int32_t x = 0; x < 256; x += 4)
        {
            // Eight waves 32 pixels apart swing 5 pixels either way, so they never meet; adding
            // band and number shifts each one's phase.
            const float y = 16.0f + 32.0f * float(band) + 5.0f * std::sin(float(x) * 0.05f + float(band + number));
            FillDisc(art, float(x), y, 2.0f, ColorRGBA32(uint8_t(deep.r + 30), uint8_t(deep.g + 40), uint8_t(deep.b + 40), 255));
        }
    DrawLabel(art, std::to_string(number), 128, 128, 96, ColorRGBA32(255, 255, 255, 90));
    return art;
}

DrawnTexture CannonArt(int32_t kind)
{
    DrawnTexture art = Canvas(64, 128, ColorRGBA32(0, 0, 0, 0));
    const ColorRGBA32 colour = Hue(kind);
    // The barrel is drawn first, so that the round base covers its lower end; it points to the top
    // of the picture.
    FillRect(art, 20, 6, 24, 84, Darker(colour, 0.6f));
    FillRect(art, 23, 6, 18, 82, colour);
    FillDisc(art, 32, 96, 28, Darker(colour, 0.6f));
    FillDisc(art, 32, 96, 24, colour);
    DrawLabel(art, std::to_string(kind), 32, 96, 26, kWhite);
    return art;
}

DrawnTexture BulletArt(int32_t kind)
{
    DrawnTexture art = Canvas(32, 48, ColorRGBA32(0, 0, 0, 0));
    const ColorRGBA32 colour = Hue(kind);
    FillStar(art, 16, 14, 12, 12, 3, colour);
    // Starts at the tip's centre and not at its lower edge, so the two shapes overlap without a
    // seam.
    FillRect(art, 8, 14, 16, 28, colour);
    FillDisc(art, 16, 26, 5, kWhite);
    return art;
}

// FishArtHeight derives from this width, so a change here alters both sizes.
int32_t FishArtWidth(int32_t kind) { return 72 + 10 * kind; }
// The ratio cycles through 0.42, 0.50 and 0.58: kind 3 is 102 by 42, kind 5 is 122 by 70.
int32_t FishArtHeight(int32_t kind) { return int32_t(float(FishArtWidth(kind)) * (0.42f + 0.08f * float(kind % 3))); }

DrawnTexture NetArt()
{
    DrawnTexture art = Canvas(96, 96, ColorRGBA32(0, 0, 0, 0));
    FillDisc(art, 48, 48, 44, ColorRGBA32(230, 240, 255, 200));
    FillDisc(art, 48, 48, 36, ColorRGBA32(0, 0, 0, 0));
    for (int32_t knot = 0; knot < 8; ++knot)
    {
        // An eighth of a turn in radians, so the eight knots close the ring.
        const float angle = float(knot) * 0.785398f;
        FillDisc(art, 48 + 24 * std::cos(angle), 48 + 24 * std::sin(angle), 5, ColorRGBA32(230, 240, 255, 220));
    }
    return art;
}

DrawnTexture EffectArt(int32_t number)
{
    DrawnTexture art = Canvas(160, 160, ColorRGBA32(0, 0, 0, 0));
    const ColorRGBA32 colours[] = {ColorRGBA32(255, 200, 60, 210), ColorRGBA32(120, 220, 255, 210), ColorRGBA32(255, 110, 200, 210)};
    // Numbers start at 1, as the colour's index is one less. Number 1 has 10 points and the first
    // colour; number 4 has 16 points and that colour again.
    FillStar(art, 80, 80, 76, 34, 8 + 2 * number, colours[(number - 1) % 3]);
    DrawLabel(art, std::to_string(number), 80, 80, 48, ColorRGBA32(40, 20, 10, 255));
    return art;
}

DrawnTexture ButtonArt(std::string_view label, ColorRGBA32 colour)
{
    DrawnTexture art = Canvas(192, 64, ColorRGBA32(0, 0, 0, 0));
    const ColorRGBA32 rim = Darker(colour, 0.55f);
    // Draws the rounded bar twice, first in the rim's colour and then inset by 3. Two end discs
    // and a rectangle make up the bar, and its height is kept at twice the discs' radius: 56 with
    // 28, then 50 with 25. The parts overlap, so a translucent colour would show darker where they
    // do.
    for (const auto& [inset, fill] : {std::pair{0.0f, rim}, std::pair{3.0f, colour}})
    {
        const float radius = 28 - inset;
        FillDisc(art, 32, 32, radius, fill);
        FillDisc(art, 160, 32, radius, fill);
        FillRect(art, 32, 4 + inset, 128, 56 - 2 * inset, fill);
    }
    DrawLabel(art, label, 96, 32, 24, kWhite);
    return art;
}

// Centred on the origin. Six separate quads give 24 vertices and 36 indices, with a flat normal
// for each face.
MeshShape BoxShape(float width, float height, float depth)
{
    MeshShape shape;
    const Vector3f half(width * 0.5f, height * 0.5f, depth * 0.5f);
    const Vector3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int32_t axis = 0; axis < 3; ++axis)
        for (const float sign : {-1.0f, 1.0f})
        {
            const Vector3f n = axes[axis] * sign;
            // u x v = n, so every face winds the same way seen from outside.
            const Vector3f u = axes[(axis + (sign > 0 ? 1 : 2)) % 3];
            const Vector3f v = axes[(axis + (sign > 0 ? 2 : 1)) % 3];
            // Corners are built on a cube from -1 to 1 and then scaled, so the normal n stays a
            // unit vector whatever the box's size.
            const auto scaled = [&](const Vector3f& p) { return Vector3f(p.x * half.x, p.y * half.y, p.z * half.z); };
            const Vector3f corners[4] = {scaled(n - u - v), scaled(n + u - v), scaled(n + u + v), scaled(n - u + v)};
            AddQuad(shape, corners, n);
        }
    return shape;
}

// Stands on y 0 and reaches up to the height. Each side is flat, with the normal of its middle
// angle, so the facets stay visible. The caps have rim vertices of their own, because their
// normals point up and down: eight segments give 32 side and 20 cap vertices.
MeshShape CylinderShape(float radius, float height, int32_t segments)
{
    MeshShape shape;
    for (int32_t i = 0; i < segments; ++i)
    {
        const float a = 2 * kPi * float(i) / float(segments), b = 2 * kPi * float(i + 1) / float(segments);
        const Vector3f corners[4] = {OnCircle(radius, a, 0), OnCircle(radius, b, 0), OnCircle(radius, b, height),
                                     OnCircle(radius, a, height)};
        AddQuad(shape, corners, OnCircle(1, (a + b) * 0.5f, 0));
    }
    AddCap(shape, radius, height, true, segments);
    AddCap(shape, radius, 0, false, segments);
    return shape;
}

// A single cap facing up at y 0, with no underside.
MeshShape DiscShape(float radius, int32_t segments)
{
    MeshShape shape;
    AddCap(shape, radius, 0, true, segments);
    return shape;
}

// Builds a curved slab between two radii from y 0 to the height, with angles measured from +z
// towards +x. It adds top, bottom, outer and inner faces, but none across the two ends.
// fromDegrees must be the smaller angle: swapped, the triangles would turn against their normals.
// From 0 to 90 degrees with three segments, each step covers 30 degrees, and the middle one has
// its side normals at 45.
MeshShape RingSectorShape(float innerRadius, float outerRadius, float fromDegrees, float toDegrees, float height,
                          int32_t segments)
{
    MeshShape shape;
    const float from = fromDegrees * kPi / 180.0f, to = toDegrees * kPi / 180.0f;
    for (int32_t i = 0; i < segments; ++i)
    {
        const float a = from + (to - from) * float(i) / float(segments);
        const float b = from + (to - from) * float(i + 1) / float(segments);
        // Each face wound so that its first two edges' cross product is its normal.
        const Vector3f top[4] = {OnCircle(innerRadius, a, height), OnCircle(outerRadius, a, height),
                                 OnCircle(outerRadius, b, height), OnCircle(innerRadius, b, height)};
        AddQuad(shape, top, Vector3f(0, 1, 0));
        const Vector3f bottom[4] = {OnCircle(innerRadius, a, 0), OnCircle(innerRadius, b, 0), OnCircle(outerRadius, b, 0),
                                    OnCircle(outerRadius, a, 0)};
        AddQuad(shape, bottom, Vector3f(0, -1, 0));
        const Vector3f outer[4] = {OnCircle(outerRadius, a, 0), OnCircle(outerRadius, b, 0),
                                   OnCircle(outerRadius, b, height), OnCircle(outerRadius, a, height)};
        AddQuad(shape, outer, OnCircle(1, (a + b) * 0.5f, 0));
        const Vector3f inner[4] = {OnCircle(innerRadius, a, 0), OnCircle(innerRadius, a, height),
                                   OnCircle(innerRadius, b, height), OnCircle(innerRadius, b, 0)};
        AddQuad(shape, inner, OnCircle(-1, (a + b) * 0.5f, 0));
    }
    return shape;
}

// One count serves positions, normals and uvs, so the shape must hold a normal and two uv floats
// for each position, as the builders above ensure. The result is that of SetIndices alone, and the
// bounds are recomputed from the new positions in either case.
bool FillMesh(Mesh& mesh, const MeshShape& shape)
{
    const uint32_t count = uint32_t(shape.positions.size());
    mesh.SetVertices(shape.positions.data(), count);
    mesh.SetNormals(shape.normals.data(), count);
    mesh.SetUVs(0, shape.uvs.data(), 2, count);
    const bool filled = mesh.SetIndices(shape.indices.data(), uint32_t(shape.indices.size()), 0, kPrimitiveTriangles, 0);
    mesh.RecalculateBounds();
    return filled;
}

// A sine tone whose pitch rises a semitone per index from 220 Hz, so that clips can be told apart
// by ear: index 3 gives about 262 Hz and index 12 gives 440.
GeneratedSound ClipTone(int32_t index, float seconds)
{
    GeneratedSound sound;
    const double frequency = 220.0 * std::pow(2.0, double(index) / 12.0);
    // At least a hundredth of a second is made, so zero or negative lengths still give a sound,
    // and the cast never sees a negative number.
    const size_t samples = size_t(std::max(seconds, 0.01f) * float(sound.frequency));
    sound.samples.reserve(samples);
    for (size_t i = 0; i < samples; ++i)
    {
        const double t = double(i) / double(sound.frequency);
        // Falls in a straight line from 1 to nearly 0 at the last sample, so the tone does not end
        // in a click.
        const double fade = 1.0 - double(i) / double(samples);
        sound.samples.push_back(float(0.4 * fade * std::sin(2.0 * 3.141592653589793 * frequency * t)));
    }
    return sound;
}
} // namespace GamesContent
