#pragma once
// The tables' placeholder art, drawn in code at build time (one kit every table's writer uses):
// texts through FreeType over the installed DejaVu Sans, cards with rank and suit in a corner and
// the centre (hearts and diamonds red, spades and clubs black, two jokers), chips as discs with
// their value, digits, labelled sectors, lamps, animals and buttons, numbered symbols of distinct
// shapes; meshes made in code (box, cylinder, disc, ring sector); and a tone of its own per clip.
// Textures are rows bottom first, as the scene writer takes them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Content/Demo/UiSceneWriter.h"
#include "Runtime/Core/Math/Vector3.h"

class Mesh;

namespace GamesContent
{
using UiContent::DrawnTexture;
using UiContent::GeneratedSound;

// The face texts are drawn with, loaded once per process. Without the font every drawing step
// still runs and `FontError` names what is missing.
class PlaceholderFont
{
public:
    static PlaceholderFont& Shared();
    // "" when the face is loaded.
    const std::string& FontError() const { return m_Error; }
    // Draws the one-line text centred on (x, y) (pixels, y from the top) at the pixel height,
    // blended over what is there; characters the face lacks are skipped.
    void Draw(DrawnTexture& canvas, std::string_view text, float x, float y, int32_t pixelHeight,
              ColorRGBA32 colour) const;
    // The text's width in pixels at that height (0 without the font).
    int32_t Width(std::string_view text, int32_t pixelHeight) const;
    ~PlaceholderFont();

private:
    PlaceholderFont();
    struct Face;
    std::unique_ptr<Face> m_Face;
    std::string m_Error;
};

// A texture of one colour.
DrawnTexture Canvas(int32_t width, int32_t height, ColorRGBA32 fill);
// Shapes blended over the canvas, y from the top, edges smoothed over a pixel.
void FillDisc(DrawnTexture& canvas, float x, float y, float radius, ColorRGBA32 colour);
void FillRect(DrawnTexture& canvas, float left, float top, float width, float height, ColorRGBA32 colour);
// A convex or star-shaped polygon around (x, y): `points` corners alternating between the outer
// radius and `inner` (a regular polygon when equal), the first one straight up.
void FillStar(DrawnTexture& canvas, float x, float y, float radius, float inner, int32_t points, ColorRGBA32 colour);
void DrawLabel(DrawnTexture& canvas, std::string_view text, float x, float y, int32_t pixelHeight, ColorRGBA32 colour);

// Card bytes: the suit (0 diamonds, 1 clubs, 2 hearts, 3 spades) in the high four bits, the face
// 1 (ace) to 13 (king) in the low four; 0x4E and 0x4F the small and the big joker.
inline constexpr uint8_t kSmallJoker = 0x4E;
inline constexpr uint8_t kBigJoker = 0x4F;
std::string CardRankText(uint8_t card);
// 96 x 128: the rank and suit in the top left corner, the suit large in the centre.
DrawnTexture CardArt(uint8_t card);
// 96 x 128: a card's back, a blue lattice inside a white rim.
DrawnTexture CardBackArt();
// Copies the art over the canvas with its bottom left corner at (left, bottom) (pixels, y from the
// bottom, as the texels are stored); what falls outside the canvas is dropped.
void Blit(DrawnTexture& canvas, const DrawnTexture& art, int32_t left, int32_t bottom);
// 64 x 64: a disc of the value's colour, the value on it.
DrawnTexture ChipArt(int64_t value);
// 48 x 64: the digit 0 to 9 (anything else shows as "?").
DrawnTexture DigitArt(int32_t digit);
// 128 x 64: a sector of the colour with its label.
DrawnTexture SectorArt(std::string_view label, ColorRGBA32 colour);
// 48 x 48: a lamp of the colour, bright when lit, dim otherwise.
DrawnTexture LampArt(ColorRGBA32 colour, bool lit);
// 96 x 96: an animal's disc of the colour with its name.
DrawnTexture AnimalArt(std::string_view name, ColorRGBA32 colour);
// 64 x 64: the symbol's own shape (its number picks the shape and colour) with its number.
DrawnTexture SymbolArt(int32_t number);
// 192 x 64: a rounded button of the colour with its label.
DrawnTexture ButtonArt(std::string_view label, ColorRGBA32 colour);

// The fishing table's art. A fish of the kind, facing +x (head on the right): its body of the
// kind's own colour and proportions, a tail, a fin of its own number of points and its number in
// the middle, inside a transparent margin of `kFishArtMargin` pixels on every side.
inline constexpr int32_t kFishArtMargin = 4;
// The colour of a fish kind: a hue of its own for each of the first 32 kinds.
ColorRGBA32 FishColour(int32_t kind);
DrawnTexture FishArt(int32_t kind, int32_t width, int32_t height);
// A fish's picture size in pixels: longer and higher with the kind, a shape of its own.
int32_t FishArtWidth(int32_t kind);
int32_t FishArtHeight(int32_t kind);
// 256 x 256: water of the number's shade with lighter wave bands and the number large.
DrawnTexture WaterArt(int32_t number);
// 64 x 128: a barrel pointing up (+y) of the kind's colour over its round base, the kind on it.
DrawnTexture CannonArt(int32_t kind);
// 32 x 48: a bullet pointing up of the kind's colour.
DrawnTexture BulletArt(int32_t kind);
// 96 x 96: a net, a ring of knots.
DrawnTexture NetArt();
// 160 x 160: a catch effect, a burst of the number's colour with its number.
DrawnTexture EffectArt(int32_t number);

// The triangles of a mesh made in code, each vertex with its normal and texture coordinate.
struct MeshShape
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<float> uvs;
    std::vector<uint32_t> indices;
};
// Centred on the origin.
MeshShape BoxShape(float width, float height, float depth);
// Standing on y = 0, its axis along y, closed at both ends.
MeshShape CylinderShape(float radius, float height, int32_t segments);
// In the y = 0 plane facing up.
MeshShape DiscShape(float radius, int32_t segments);
// A slab of a ring between the radii and the angles (degrees about y from +z), `height` thick
// from y = 0 up, with its top, bottom, inner and outer faces.
MeshShape RingSectorShape(float innerRadius, float outerRadius, float fromDegrees, float toDegrees, float height,
                          int32_t segments);
// Puts the shape into the mesh; false when the mesh refuses the indices.
bool FillMesh(Mesh& mesh, const MeshShape& shape);

// The tone of a clip: a sine whose pitch is the index's semitone above 220 Hz, so each index of a
// list of clips sounds different; fading out over its length.
GeneratedSound ClipTone(int32_t index, float seconds);
} // namespace GamesContent
