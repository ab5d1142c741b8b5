#pragma once
// The names under which the default UI shader reads its stencil, colour-mask and alpha-clip
// settings; the shader source and the widgets' stencil materials both take them from here.
//
// The names of the UI shader's stencil, colour-mask and alpha-clip properties and its alpha-clip
// keyword, shared by the built-in shader and the widgets' masks.
namespace KolviEngine::UIShaderProperties {

inline constexpr const char* kStencilRef = "_UIStencilRef";
inline constexpr const char* kStencilOp = "_UIStencilOp";
inline constexpr const char* kStencilComp = "_UIStencilComp";
inline constexpr const char* kStencilReadMask = "_UIStencilReadMask";
inline constexpr const char* kStencilWriteMask = "_UIStencilWriteMask";
inline constexpr const char* kColorMask = "_UIColorMask";
inline constexpr const char* kAlphaClip = "_UIAlphaClip";
inline constexpr const char* kAlphaClipKeyword = "KOLVI_UI_ALPHACLIP";
// The greyable UI shader: the default one whose colour "_UIGrey" (0 plain, 1 grey) turns towards
// its luminance, for widgets shown unavailable.
inline constexpr const char* kGreyShaderName = "UI/Greyable";
inline constexpr const char* kGrey = "_UIGrey";

} // namespace KolviEngine::UIShaderProperties
