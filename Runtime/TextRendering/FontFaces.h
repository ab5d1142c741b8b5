#pragma once
// The font back end: the process's one FreeType library (its memory under the font label), the
// faces each font opens from its own data or from the platform's font files, the choice of the
// face that draws a character in a style, and the rasterising of one glyph. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Objects/PPtr.h"

struct FT_FaceRec_;
using FT_Face = FT_FaceRec_*;
struct FT_LibraryRec_;
using FT_Library = FT_LibraryRec_*;

namespace TextRenderingPrivate
{
class Font;

enum FontStyleBits : uint32_t
{
    kStyleBold = 1,
    kStyleItalic = 2,
};

struct FontKey
{
    std::string family;
    uint32_t style = 0;

    // By name byte-wise (a prefix first), then by style.
    bool operator<(const FontKey& other) const
    {
        const int order = family.compare(other.family);
        return order != 0 ? order < 0 : style < other.style;
    }
};

// A font's open faces by family and style; a null face marks one that failed to open. Closing
// the map closes every face.
class FaceMap
{
public:
    FaceMap() = default;
    FaceMap(const FaceMap&) = delete;
    FaceMap& operator=(const FaceMap&) = delete;
    ~FaceMap() { Clear(); }

    bool Empty() const { return m_Faces.empty(); }
    // Null and false when the key has no entry.
    bool Find(const FontKey& key, FT_Face& face) const;
    FT_Face& Slot(const FontKey& key) { return m_Faces[key]; }
    void Clear();

private:
    std::map<FontKey, FT_Face> m_Faces;
};

struct OSFontFile
{
    std::string path;
    int32_t faceIndex = 0;
};

// The process's library; null before start-up or after it failed.
FT_Library GetFreeTypeLibrary();
// 0 on success, else FreeType's error (7 when the memory record could not be had).
int InitFreeType(FT_Library& library);
void DoneFreeType(FT_Library library);
// The class start-up's and clean-up's halves that concern FreeType and the process tables.
void InitializeFontBackEnd();
void CleanupFontBackEnd();

// FreeType's style flags (bit 0 italic, bit 1 bold) as FontStyle bits.
uint32_t StyleFromFaceFlags(long styleFlags);

// The operating system's fallback family names, built on first use; the platform's own list (a
// null-ended list the player hands over at start-up from the shell) goes before "LastResort".
const std::vector<std::string>& GetOSFallbackFontNames();
void SetPlatformFallbackFontNames(const char* const* names);

// Opens the embedded faces of a font and computes its ascent and line spacing when unset.
void LoadFontFromMemory(Font& font);
bool ComputeFontMetrics(FaceMap& faces, const std::vector<std::string>& names, int32_t fontSize,
                        const std::vector<PPtr<Font>>& fallbacks, float& ascent, float& lineSpacing);
FT_Face FindFace(FaceMap& faces, const FontKey& key, const std::vector<PPtr<Font>>& fallbacks);
FT_Face LoadOSFace(FaceMap& faces, const FontKey& key);
// `drawnStyle`, when given, receives the style the face was found under: a name's " Bold" or
// " Italic" adds to the asked style, and the glyph is drawn synthetically in it.
FT_Face FindFaceForCharacter(FaceMap& faces, const std::vector<std::string>& names,
                             const std::vector<PPtr<Font>>& fallbacks, uint32_t style, uint32_t character,
                             uint32_t* drawnStyle = nullptr);

struct RenderedGlyph
{
    const uint8_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t rows = 0;
    uint32_t pitch = 0;
    Rectf vert;
    float advance = 0;
};
// Fills `glyph` and answers its pixels (owned by FreeType until the next glyph); false, with
// `glyph` unchanged, when no face draws the character or FreeType fails. A space answers true
// with no pixels.
bool RenderGlyph(Font& font, uint32_t character, int32_t size, uint32_t style, float scale, RenderedGlyph& glyph);

// The platform's table entry of a key, for tests; null when never asked.
const OSFontFile* FindOSFontFileForTests(const FontKey& key);
} // namespace TextRenderingPrivate
