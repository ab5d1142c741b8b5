#include "Runtime/Player/iOS/SystemFonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <optional>
#include <utility>

namespace
{
// Counts the terminating null: a path of 255 bytes is kept, one of 256 is dropped.
constexpr size_t kFontPathBufferSize = 256;

// Taking the destroy function as a template argument lets the smart pointers below release
// fontconfig objects on every return path without storing a function pointer.
template <typename T, void (*Destroy)(T*)>
struct Deleter
{
    void operator()(T* object) const { Destroy(object); }
};
using PatternPtr = std::unique_ptr<FcPattern, Deleter<FcPattern, FcPatternDestroy>>;
using ConfigPtr = std::unique_ptr<FcConfig, Deleter<FcConfig, FcConfigDestroy>>;

// The fonts of the process's configuration, loaded on the first lookup and released when the
// process ends (fontconfig's caches are not all reachable from a configuration kept alive).
FcConfig* GetFontConfig()
{
    // Initialised once; if loading fails, the null is kept too, and each later lookup returns the
    // empty record.
    static ConfigPtr config(FcInitLoadConfigAndFonts());
    return config.get();
}

// A font can carry several family names, for example in different languages, so each index is
// tried until fontconfig has no more. Case is ignored: "dejavu sans" finds "DejaVu Sans".
bool HasFamily(FcPattern* pattern, const char* family)
{
    FcChar8* name = nullptr;
    for (int index = 0; FcPatternGetString(pattern, FC_FAMILY, index, &name) == FcResultMatch; ++index)
    {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0)
            return true;
    }
    return false;
}

// The names and traits of the face in the file, read with FreeType.
std::optional<SystemFontRecord> ReadFace(const char* path, int faceIndex)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return std::nullopt;
    std::optional<SystemFontRecord> record;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, faceIndex, &face) == 0)
    {
        record.emplace();
        // FreeType returns null for a face without a PostScript name, and the family and style
        // names can be null as well; a std::string must not be built from null. The strings belong
        // to the face, so they are copied before it is released.
        const char* postScriptName = FT_Get_Postscript_Name(face);
        record->fontName = postScriptName ? postScriptName : "";
        record->familyName = face->family_name ? face->family_name : "";
        record->styleName = face->style_name ? face->style_name : "";
        record->bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        record->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return record;
}

} // namespace

namespace
{
// The device's families that Debian's fonts stand in for: the record then names the face found.
const char* SubstituteFamily(const char* family)
{
    static constexpr std::pair<const char*, const char*> kSubstitutes[] = {
        {"Arial", "DejaVu Sans"},
        {"Helvetica", "DejaVu Sans"},
        {"Helvetica Neue", "DejaVu Sans"},
        {"Hiragino Kaku Gothic ProN", "WenQuanYi Micro Hei"},
        {"Heiti TC", "WenQuanYi Micro Hei"},
        {"Heiti SC", "WenQuanYi Micro Hei"},
        {"AppleSDGothic Neo", "WenQuanYi Micro Hei"},
        {"Apple SD Gothic Neo", "WenQuanYi Micro Hei"},
    };
    for (const auto& [name, substitute] : kSubstitutes)
    {
        if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(name), reinterpret_cast<const FcChar8*>(family)) == 0)
            return substitute;
    }
    return nullptr;
}

SystemFontRecord LookupInstalledFont(const char* family, bool bold, bool italic);
} // namespace

SystemFontRecord LookupSystemFont(const char* family, bool bold, bool italic)
{
    SystemFontRecord record = LookupInstalledFont(family, bold, italic);
    if (record.filePath.empty() && family)
    {
        if (const char* substitute = SubstituteFamily(family))
            record = LookupInstalledFont(substitute, bold, italic);
    }
    return record;
}

namespace
{
SystemFontRecord LookupInstalledFont(const char* family, bool bold, bool italic)
{
    FcConfig* config = GetFontConfig();
    if (!config || !family || !*family)
        return {};
    PatternPtr pattern(FcPatternCreate());
    if (!pattern)
        return {};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // fontconfig expects both substitutions before a match: the first applies the configuration's
    // rules, the second fills in properties still unset, such as size.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config, pattern.get(), &result));
    // The match always finds some font; only one of the asked family counts.
    if (!match || !HasFamily(match.get(), family))
        return {};
    // The string stays owned by the match, which therefore has to outlive the face reading and the
    // path copy below.
    FcChar8* file = nullptr;
    int faceIndex = 0;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return {};
    // One file can hold several faces, as font collections do; without an index in the match, the
    // first face is read.
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &faceIndex);
    std::optional<SystemFontRecord> record = ReadFace(reinterpret_cast<const char*>(file), faceIndex);
    if (!record)
        return {};
    const std::string path = reinterpret_cast<const char*>(file);
    record->filePath = path.size() < kFontPathBufferSize ? path : std::string();
    return *record;
}
} // namespace
