#pragma once
// The engine's own built-in shaders, written in ShaderLang with their GLSL in unnamed sub-program
// blocks, and their place in the built-in resources file: the error shader (magenta), the clear
// shader (pass i for clear flags i), blit copy, GUI texture and the immediate-mode GUI's two clip
// shaders, halo, flare, font, sprites, the UI default and default font shaders, the legacy diffuse,
// the minimal "Standard" shader and the depth-normals shader; and the hidden shaders the built-in
// resource list does not name (the deferred and pre-pass programs: screen-space shadow collection,
// deferred shading and reflections, pre-pass lighting, depth-normals combining; the cube filters'
// blend, copy and blur; the video picture's Y'CbCr shader; the greyable UI shader; the terrain's
// diffuse and standard splat passes, its three detail shaders and its tree billboards), which the
// resources file holds past the listed objects, found only through the script mapper. Each
// shader's text in GetBuiltinShaderSources says what it draws; hidden shaders are appended, so
// those before keep their identifiers.
#include <cstdint>
#include <string>
#include <vector>

struct PlayerDataDescription;

struct BuiltinShaderSource
{
    // The name the built-in resource list gives it; empty for a hidden shader the list does not name.
    std::string resourceName;
    // The shader's declared name, under which the script mapper finds it.
    std::string name;
    std::string text;
};

// The hidden shader that draws a video picture from its Y, Cb and Cr planes ("_YTex", "_CbTex" and
// "_CrTex", 8-bit alpha textures; the chroma planes use "_CbTex"'s scale and offset).
inline constexpr const char* kVideoYCbCrShaderName = "Hidden/VideoYCbCr";

const std::vector<BuiltinShaderSource>& GetBuiltinShaderSources();

// The "Meta" pass that draws a material's GI albedo ("_Color") or emission ("_EmissionColor",
// RGBM of range 97) at its lightmap coordinates; "Standard" ends with it.
std::string GIMetaPassText();

// The hidden shaders take the resources file's local identifiers from this one on, in source order.
inline constexpr int64_t kFirstHiddenShaderIdentifier = 1000;

// The local identifier of the built-in shader of that declared name in the resources file; -1
// when there is none.
int64_t GetBuiltinShaderIdentifier(const std::string& name);

// Adds every built-in shader, compiled, to the description's built-in resources under the list's
// local identifiers (the hidden ones after them), and lists each under its name in the
// description's script mapper, and the default sprite material "Sprites-Default.mat" of
// "Sprites/Default"; "" on success, else the first shader that does not compile.
std::string AddBuiltinShaderSet(PlayerDataDescription& description);
// Adds "Soft.psd", the spot cookie the render settings fall back to, to the built-in resources:
// white, its alpha falling off from the middle to nothing at the edge of the inscribed circle.
// Writing it needs the texture classes.
void AddDefaultSpotCookie(PlayerDataDescription& description);
