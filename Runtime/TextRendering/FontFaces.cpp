/*
 * Finds a FreeType face for a character and renders its glyph to an 8-bit bitmap. A request enters
 * at RenderGlyph, which walks the font's names through FindFaceForCharacter and FindFace: first
 * the faces the font already holds, then those of its fallback fonts, then the system's font
 * files. One process-wide BackEndState holds the library, the conversion bitmap and what is known
 * of system fonts, while opened faces belong to the FaceMap of a font. InitializeFontBackEnd has
 * to run before faces are opened, and face maps have to be cleared before CleanupFontBackEnd,
 * since FreeType destroys the remaining faces together with their library.
 */
#include "Runtime/TextRendering/FontFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/iOS/SystemFonts.h"
#include "Runtime/TextRendering/Font.h"

namespace TextRenderingPrivate
{
namespace
{
constexpr int32_t kFreeTypeAlignment = 16;
// No collection has more faces; a larger count comes from damaged data.
constexpr FT_Long kMaxEmbeddedFaces = 256;
// A glyph bitmap wider or taller than the largest font texture cannot be packed.
constexpr uint32_t kMaxGlyphSide = uint32_t(kMaxFontTextureSize);

// A null result makes FreeType report an out-of-memory error to its caller, so exhaustion surfaces
// as an error code from the FT_ call.
void* FreeTypeAllocate(FT_Memory, long size)
{
    return size > 0 ? KV_MALLOC_NULL(kMemFont, uint64_t(size), kFreeTypeAlignment) : nullptr;
}
void FreeTypeFree(FT_Memory, void* block)
{
    KV_FREE(kMemFont, block);
}
void* FreeTypeReallocate(FT_Memory, long, long newSize, void* block)
{
    return ::ReallocateMemory(block, uint64_t(newSize), kFreeTypeAlignment, kMemFont,
                              kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}

// After a failed start libraryInitialized is true while library is null, so code that needs
// FreeType tests the pointer, not the flag.
struct BackEndState
{
    FT_Library library = nullptr;
    bool libraryInitialized = false;
    // Reused for glyphs that do not come out as 8-bit grey; its buffer is overwritten by the next
    // conversion.
    FT_Bitmap scratch{};
    bool scratchInitialized = false;
    // System faces by family and style. An entry with an empty path is a remembered miss.
    std::unique_ptr<std::map<FontKey, OSFontFile>> osFonts;
    std::unique_ptr<std::set<std::string>> scannedPaths;
    std::unique_ptr<std::vector<std::string>> fallbackNames;
    // Null-terminated and held by pointer, so the array must outlive its use here.
    const char* const* platformFallbackNames = nullptr;
};

BackEndState& State()
{
    static BackEndState state;
    return state;
}

// Records the file's scalable faces under their own family and style, closing each again;
// LoadOSFace reopens the one it needs. The face count is known once a face has opened, so the loop
// starts with one: for a collection of three, index 0 raises the count to 3 and indexes 1 and 2
// follow. If index 0 fails, nothing is recorded. An entry already in the table is kept.
void ScanFontFile(const std::string& path)
{
    BackEndState& state = State();
    long faceCount = 1;
    for (long index = 0; index < faceCount; ++index)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(state.library, path.c_str(), index, &face) != 0 || !face)
            continue;
        faceCount = face->num_faces;
        if (face->family_name && (face->face_flags & FT_FACE_FLAG_SCALABLE))
            state.osFonts->emplace(FontKey{face->family_name, StyleFromFaceFlags(face->style_flags)},
                                   OSFontFile{path, int32_t(index)});
        FT_Done_Face(face);
    }
}

// A face has a character when it maps it to a glyph.
bool HasGlyph(FT_Face face, uint32_t character)
{
    return face && FT_Get_Char_Index(face, character) != 0;
}

// Falls back from a styled face to the plain one of the same family. The caller still sees the
// requested style, which is how RenderGlyph knows to imitate the bold or italic the plain face
// lacks.
FT_Face FindStyledFace(FaceMap& faces, const std::string& name, uint32_t style, const std::vector<PPtr<Font>>& fallbacks,
                       uint32_t character)
{
    FT_Face face = FindFace(faces, FontKey{name, style}, fallbacks);
    if (HasGlyph(face, character))
        return face;
    if (style != 0)
    {
        face = FindFace(faces, FontKey{name, 0}, fallbacks);
        if (HasGlyph(face, character))
            return face;
    }
    return nullptr;
}

bool RemoveFirst(std::string& name, const char* part)
{
    const size_t at = name.find(part);
    if (at == std::string::npos)
        return false;
    name.erase(at, std::strlen(part));
    return true;
}

// The flags also carry the render mode in bits 16 to 19, which RenderGlyph extracts:
// FT_LOAD_TARGET_MONO yields 2, the monochrome mode, and the other flags here yield 0, normal
// grey.
FT_Int32 LoadFlagsOf(int32_t renderingMode)
{
    switch (renderingMode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        KV_LOG_ERROR("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}
} // namespace

// True with a null face means that opening this key failed before. FindFace then returns null at
// once, without trying the fallbacks or the file again.
bool FaceMap::Find(const FontKey& key, FT_Face& face) const
{
    const auto found = m_Faces.find(key);
    face = found != m_Faces.end() ? found->second : nullptr;
    return found != m_Faces.end();
}

void FaceMap::Clear()
{
    for (auto& [key, face] : m_Faces)
    {
        if (face)
            FT_Done_Face(face);
    }
    m_Faces.clear();
}

FT_Library GetFreeTypeLibrary()
{
    return State().library;
}

namespace
{
// The memory record of each library made here, freed after its library.
std::map<FT_Library, FT_Memory>& LibraryMemories()
{
    static std::map<FT_Library, FT_Memory> memories;
    return memories;
}
} // namespace

// Does the work of FT_Init_FreeType with the allocator functions above. The record must stay
// allocated as long as the library, which keeps a pointer to it. On failure library is null and
// the FreeType error is returned.
int InitFreeType(FT_Library& library)
{
    auto* memory = static_cast<FT_MemoryRec_*>(KV_MALLOC_NULL(kMemFont, sizeof(FT_MemoryRec_), kFreeTypeAlignment));
    if (!memory)
    {
        KV_LOG_ERROR("FT_Init_FreeType: cannot allocate memory manager");
        return FT_Err_Out_Of_Memory;
    }
    memory->user = nullptr;
    memory->alloc = &FreeTypeAllocate;
    memory->free = &FreeTypeFree;
    memory->realloc = &FreeTypeReallocate;
    const FT_Error error = FT_New_Library(memory, &library);
    if (error != 0)
    {
        KV_FREE(kMemFont, memory);
        library = nullptr;
        return error;
    }
    // A library from FT_New_Library has no modules; without the font drivers and renderers added
    // here it could open no face.
    FT_Add_Default_Modules(library);
    LibraryMemories()[library] = memory;
    return 0;
}

void DoneFreeType(FT_Library library)
{
    if (!library)
        return;
    // FreeType releases its own blocks through the memory record, so freeing the record first
    // would leave it calling through freed memory.
    FT_Done_Library(library);
    auto& memories = LibraryMemories();
    if (const auto found = memories.find(library); found != memories.end())
    {
        KV_FREE(kMemFont, found->second);
        memories.erase(found);
    }
}

void InitializeFontBackEnd()
{
    BackEndState& state = State();
    if (!state.fallbackNames)
        state.fallbackNames = std::make_unique<std::vector<std::string>>();
    if (!state.libraryInitialized && InitFreeType(state.library) != 0)
        KV_LOG_ERROR("Could not initialize FreeType");
    // Set after a failure too, so a later call neither retries nor logs again.
    state.libraryInitialized = true;
}

void CleanupFontBackEnd()
{
    BackEndState& state = State();
    // The bitmap's buffer came from the library's allocator, so it has to go before the library.
    if (state.scratchInitialized)
    {
        FT_Bitmap_Done(state.library, &state.scratch);
        state.scratchInitialized = false;
    }
    if (state.libraryInitialized)
    {
        DoneFreeType(state.library);
        state.library = nullptr;
        state.libraryInitialized = false;
    }
    state.osFonts.reset();
    state.scannedPaths.reset();
    state.fallbackNames.reset();
}

// Translated flag by flag, as FreeType has its own numbering: italic is bit 0 and bold is bit 1.
uint32_t StyleFromFaceFlags(long styleFlags)
{
    return ((styleFlags & FT_STYLE_FLAG_ITALIC) ? kStyleItalic : 0u) | ((styleFlags & FT_STYLE_FLAG_BOLD) ? kStyleBold : 0u);
}

// Built on first use, in order of preference, with the platform's names before "LastResort". The
// reference is to shared state: SetPlatformFallbackFontNames empties the list and
// CleanupFontBackEnd destroys it.
const std::vector<std::string>& GetOSFallbackFontNames()
{
    BackEndState& state = State();
    if (!state.fallbackNames)
        state.fallbackNames = std::make_unique<std::vector<std::string>>();
    std::vector<std::string>& names = *state.fallbackNames;
    if (names.empty())
    {
        names = {"Arial", "Arial Unicode MS", "Microsoft Sans Serif", "Microsoft YaHei", "Gulim",
                 "Malgun Gothic", "MS Gothic", "Nirmala UI"};
        if (const char* const* platform = state.platformFallbackNames)
        {
            for (; *platform; ++platform)
                names.emplace_back(*platform);
        }
        names.emplace_back("LastResort");
    }
    return names;
}

void SetPlatformFallbackFontNames(const char* const* names)
{
    BackEndState& state = State();
    state.platformFallbackNames = names;
    // Emptying the list makes the next GetOSFallbackFontNames call rebuild it with the new names.
    if (state.fallbackNames)
        state.fallbackNames->clear();
}

// Faces are opened only while the font's map is empty, so a repeated call does not open them
// twice. The metrics step runs even without embedded data, since the names may lead to system
// fonts.
void LoadFontFromMemory(Font& font)
{
    BackEndState& state = State();
    FaceMap& faces = font.GetFaces();
    if (!font.m_FontData.empty() && faces.Empty())
    {
        // FreeType reads this memory in place for as long as a face is open, so m_FontData must
        // not be changed or released before the faces are closed.
        const auto* data = reinterpret_cast<const FT_Byte*>(font.m_FontData.data());
        const auto size = FT_Long(font.m_FontData.size());
        // Every face of the data, as a collection file's are: each under its own family and style,
        // the first face of a key keeping it; the first face's family leads the font's names.
        std::vector<std::pair<std::string, FT_Long>> styled;
        FT_Long faceCount = 1;
        for (FT_Long index = 0; index < faceCount; ++index)
        {
            FT_Face face = nullptr;
            if (!state.library || FT_New_Memory_Face(state.library, data, size, index, &face) != 0 || !face)
            {
                if (index == 0)
                    KV_LOG_ERROR("Failed to load font from memory");
                continue;
            }
            const std::string family = face->family_name ? face->family_name : "Unreadeable font name.";
            if (index == 0)
            {
                faceCount = std::clamp<FT_Long>(face->num_faces, 1, kMaxEmbeddedFaces);
                if (font.m_FontNames.empty() || font.m_FontNames.front() != family)
                    font.m_FontNames.insert(font.m_FontNames.begin(), family);
            }
            const uint32_t style = StyleFromFaceFlags(face->style_flags);
            FT_Face& slot = faces.Slot(FontKey{family, style});
            // A second face with the same key is closed here, as nothing else would own it.
            if (slot)
                FT_Done_Face(face);
            else
                slot = face;
            if (style != 0)
                styled.emplace_back(family, index);
        }
        // A request without style finds a styled embedded face too, where its family has no
        // plain face: the same data opened a second time.
        for (const auto& [family, index] : styled)
        {
            // For data holding just a bold face of family X, {X, bold} is filled above and {X, 0}
            // here. Each key gets its own FT_Face, so clearing the map closes no face twice.
            FT_Face plain = nullptr;
            if (!faces.Find(FontKey{family, 0}, plain) &&
                FT_New_Memory_Face(state.library, data, size, index, &plain) == 0 && plain)
                faces.Slot(FontKey{family, 0}) = plain;
        }
    }
    // An ascent of 0 stands for not yet computed; a stored value is kept along with its line
    // spacing. The system's fallback names are tried when none of the font's own names gives a
    // face.
    if (font.m_Ascent == 0 &&
        !ComputeFontMetrics(faces, font.m_FontNames, font.m_FontSize, font.m_FallbackFonts, font.m_Ascent,
                            font.m_LineSpacing))
        ComputeFontMetrics(faces, GetOSFallbackFontNames(), font.m_FontSize, font.m_FallbackFonts, font.m_Ascent,
                           font.m_LineSpacing);
}

// Takes the first name that has a plain face and leaves the outputs untouched when none has. Face
// values are in design units and scale by pixels per em: with 2048 units per em at size 16, an
// ascender of 1536 gives 12 and a height of 2560 gives 20.
bool ComputeFontMetrics(FaceMap& faces, const std::vector<std::string>& names, int32_t fontSize,
                        const std::vector<PPtr<Font>>& fallbacks, float& ascent, float& lineSpacing)
{
    for (const std::string& name : names)
    {
        FT_Face face = FindFace(faces, FontKey{name, 0}, fallbacks);
        if (!face)
            continue;
        FT_Set_Pixel_Sizes(face, FT_UInt(std::clamp(fontSize, 0, kMaxFontSize)), 0);
        const float unitsPerEM = face->units_per_EM ? float(face->units_per_EM) : 1.0f;
        const float ppem = float(face->size ? face->size->metrics.y_ppem : 0);
        ascent = float(face->ascender) * ppem / unitsPerEM;
        lineSpacing = float(face->height) * ppem / unitsPerEM;
        return true;
    }
    return false;
}

// A face found in a fallback font is borrowed: it stays in that font's map and is closed with it,
// so it must not be stored in this one. The address test skips a font that lists itself.
FT_Face FindFace(FaceMap& faces, const FontKey& key, const std::vector<PPtr<Font>>& fallbacks)
{
    FT_Face face = nullptr;
    if (faces.Find(key, face))
        return face;
    for (const PPtr<Font>& reference : fallbacks)
    {
        Font* fallback = reference.Dereference();
        if (fallback && &fallback->GetFaces() != &faces && fallback->GetFaces().Find(key, face))
            return face;
    }
    return LoadOSFace(faces, key);
}

// Resolves the key to a file once and remembers the answer, misses included, so the system lookup
// is not repeated for each glyph.
FT_Face LoadOSFace(FaceMap& faces, const FontKey& key)
{
    BackEndState& state = State();
    if (!state.osFonts)
        state.osFonts = std::make_unique<std::map<FontKey, OSFontFile>>();
    if (!state.scannedPaths)
        state.scannedPaths = std::make_unique<std::set<std::string>>();
    auto& table = *state.osFonts;
    OSFontFile file;
    if (const auto known = table.find(key); known != table.end())
        file = known->second;
    else
    {
        const SystemFontRecord record =
            LookupSystemFont(key.family.c_str(), (key.style & kStyleBold) != 0, (key.style & kStyleItalic) != 0);
        if (!record.filePath.empty())
        {
            if (state.scannedPaths->insert(record.filePath).second)
                ScanFontFile(record.filePath);
            // The family matches, but the file may lack the wanted style. That stays a miss, so
            // FindStyledFace can go on to the plain face and have the style imitated.
            if (record.familyName == key.family)
            {
                const auto scanned = table.find(key);
                file = scanned != table.end() ? scanned->second : OSFontFile{};
            }
            else
            {
                // The system offered another family. If {"A", 0} is answered with bold "B", the
                // scanned entry for {"B", bold} is also stored under {"A", 0}, and later requests
                // for "A" open that file directly.
                const FontKey matched{record.familyName,
                                      (record.bold ? kStyleBold : 0u) | (record.italic ? kStyleItalic : 0u)};
                const auto substitute = table.find(matched);
                if (substitute != table.end())
                    file = substitute->second;
                else
                    table.emplace(matched, OSFontFile{});
            }
        }
        table[key] = file;
    }
    if (file.path.empty())
        return nullptr;
    // If opening fails, the null slot stays in the map and marks the failure for FaceMap::Find.
    FT_Face& slot = faces.Slot(key);
    if (!slot && (!state.library || FT_New_Face(state.library, file.path.c_str(), file.faceIndex, &slot) != 0))
        slot = nullptr;
    return slot;
}

// Tries each name as written, then with " Bold" and " Italic" moved from the name into the style:
// "A Bold Italic" with style 0 becomes "A" with both bits. drawnStyle then reports the added bits,
// so that they can be imitated if the face lacks them. The system fallback names come last, with
// the style as requested.
FT_Face FindFaceForCharacter(FaceMap& faces, const std::vector<std::string>& names,
                             const std::vector<PPtr<Font>>& fallbacks, uint32_t style, uint32_t character,
                             uint32_t* drawnStyle)
{
    if (drawnStyle)
        *drawnStyle = style;
    for (const std::string& name : names)
    {
        if (FT_Face face = FindStyledFace(faces, name, style, fallbacks, character))
            return face;
        std::string shortened = name;
        uint32_t shortenedStyle = style;
        if (RemoveFirst(shortened, " Bold"))
            shortenedStyle |= kStyleBold;
        if (RemoveFirst(shortened, " Italic"))
            shortenedStyle |= kStyleItalic;
        if (shortened != name)
        {
            if (FT_Face face = FindStyledFace(faces, shortened, shortenedStyle, fallbacks, character))
            {
                if (drawnStyle)
                    *drawnStyle = shortenedStyle;
                return face;
            }
        }
    }
    for (const std::string& name : GetOSFallbackFontNames())
    {
        if (FT_Face face = FindStyledFace(faces, name, style, fallbacks, character))
            return face;
    }
    return nullptr;
}

// Renders at size times scale and divides the measurements by scale again, so vert and advance are
// in unscaled pixels. The pixels are not copied: they lie in the face's glyph slot or the shared
// scratch bitmap, and a later call may overwrite them. On failure glyph is left unchanged.
bool RenderGlyph(Font& font, uint32_t character, int32_t size, uint32_t style, float scale, RenderedGlyph& glyph)
{
    BackEndState& state = State();
    if (!state.library || !(scale > 0) || !std::isfinite(scale))
        return false;
    if (size == 0)
        size = font.m_FontSize;
    FT_Face face = FindFaceForCharacter(font.GetFaces(), font.m_FontNames, font.m_FallbackFonts, style, character, &style);
    if (!face)
    {
        // The built-in font is the last resort; the test against the font itself avoids repeating
        // the same search.
        Font* builtin = GetBuiltinFont();
        if (!builtin || builtin == &font)
            return false;
        face = FindFaceForCharacter(builtin->GetFaces(), builtin->m_FontNames, builtin->m_FallbackFonts, style,
                                    character, &style);
        if (!face)
            return false;
    }
    // Values are 16.16 fixed point. 0x14000 is 1.25, widening the outline by a quarter to imitate
    // bold; 0x4000 is 0.25, a slant that moves a point 8 units up 2 units right. The matrix is set
    // even when it is the identity, because the face keeps the one from the previous glyph.
    FT_Matrix transform;
    transform.xx = ((style & kStyleBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD)) ? 0x14000 : 0x10000;
    transform.xy = ((style & kStyleItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC)) ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    FT_Set_Transform(face, &transform, nullptr);
    // The pixel height is bounded so that 26.6 units cannot overflow.
    const double pixels = std::min(double(size) * double(scale), double(kMaxGlyphSide));
    if (!(pixels >= 0))
        return false;
    // At 72 dpi a point equals a pixel, and the size is in 1/64 units: size 16 at scale 2 is 32
    // pixels, passed as 2048. Width 0 means the same as the height.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(pixels * 64.0), 72, 72) != 0)
        return false;
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, character);
    if (glyphIndex == 0)
        return false;
    const FT_Int32 loadFlags = LoadFlagsOf(font.m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyphIndex, loadFlags) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // A face with embedded bitmaps may deliver the glyph already drawn; only other formats are
    // rendered.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_Render_Mode((loadFlags >> 16) & 15)) != 0)
        return false;
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!state.scratchInitialized)
        {
            FT_Bitmap_New(&state.scratch);
            state.scratchInitialized = true;
        }
        // Gives one byte per pixel with rows padded to 4 bytes, so a glyph 5 pixels wide has a
        // pitch of 8. Readers must step by pitch, not width.
        if (FT_Bitmap_Convert(state.library, bitmap, &state.scratch, 4) != 0)
            return false;
        // Conversion keeps the source's grey levels, so a monochrome glyph holds 0 and 1; these
        // are stretched to 0 and 255. The lower bound on num_grays also avoids a division by zero.
        if (state.scratch.num_grays != 256 && state.scratch.num_grays > 1)
        {
            const float factor = 1.0f / float(state.scratch.num_grays - 1);
            const size_t bytes = size_t(state.scratch.rows) * size_t(std::abs(state.scratch.pitch));
            for (size_t i = 0; i < bytes; ++i)
                state.scratch.buffer[i] = uint8_t(int(float(state.scratch.buffer[i]) * factor * 255.0f));
        }
        bitmap = &state.scratch;
    }
    // A negative pitch means rows stored bottom up, which the unsigned pitch of the result cannot
    // express.
    if (bitmap->width > kMaxGlyphSide || bitmap->rows > kMaxGlyphSide || bitmap->pitch < 0)
        return false;
    glyph.width = bitmap->width;
    glyph.rows = bitmap->rows;
    glyph.pitch = uint32_t(bitmap->pitch);
    // The rectangle starts at the top edge above the baseline and has a negative height, as y
    // points up. At scale 2, a 20 by 24 bitmap with left 2 and top 22 gives (1, 11, 10, -12).
    glyph.vert = Rectf(float(slot->bitmap_left) / scale, float(slot->bitmap_top) / scale, float(bitmap->width) / scale,
                       -(float(bitmap->rows) / scale));
    // horiAdvance is in 1/64 pixels and rounds to a whole pixel: 1184 at scale 2 is 18.5, then
    // 9.25, then 9. FT_Set_Transform does not affect this metric, so imitated bold keeps the plain
    // advance.
    glyph.advance = std::floor(float(slot->metrics.horiAdvance) / 64.0f / scale + 0.5f);
    // A blank glyph such as a space succeeds with null pixels and a usable advance.
    glyph.pixels = (bitmap->rows * bitmap->width != 0) ? bitmap->buffer : nullptr;
    return true;
}

// A non-null result can still be a remembered miss, so check its path. The pointer holds until
// CleanupFontBackEnd.
const OSFontFile* FindOSFontFileForTests(const FontKey& key)
{
    const BackEndState& state = State();
    if (!state.osFonts)
        return nullptr;
    const auto found = state.osFonts->find(key);
    return found != state.osFonts->end() ? &found->second : nullptr;
}
} // namespace TextRenderingPrivate
