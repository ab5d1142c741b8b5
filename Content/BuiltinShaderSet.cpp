#include "Content/BuiltinShaderSet.h"

#include <algorithm>
#include <memory>

#include "Content/PlayerDataFolder.h"
#include "Content/ShaderWriter.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/UI/UIShaderProperties.h"

namespace
{
// One GLSL text holding both stages; the fragment block is its empty half.
std::string ProgramPair(const std::string& glsl)
{
    return "Program \"vp\" { SubProgram { \"" + glsl + "\" } }\n  Program \"fp\" { SubProgram { \"\" } }\n";
}

// Two programs of one pass: the plain one, and the one a material or the context picks with the
// keyword.
std::string ProgramPairWithKeywordVariant(const std::string& plain, const std::string& keyword,
                                          const std::string& variant)
{
    const std::string keywords = " Keywords { \"" + keyword + "\" }";
    return "Program \"vp\" { SubProgram { \"" + plain + "\" } SubProgram { \"" + variant + "\"" + keywords +
           " } }\n  Program \"fp\" { SubProgram { \"\" } SubProgram { \"\"" + keywords + " } }\n";
}

std::string PassOfPrograms(const std::string& state, const std::string& programs)
{
    return " Pass {\n  " + state + "\n  " + programs + " }\n";
}

std::string Pass(const std::string& state, const std::string& glsl)
{
    return PassOfPrograms(state, ProgramPair(glsl));
}

std::string ShaderText(const std::string& name, const std::string& properties, const std::string& passes,
                       const std::string& tags = "")
{
    return "Shader \"" + name + "\" {\n" + (properties.empty() ? "" : " Properties {\n" + properties + " }\n") +
           " SubShader {\n" + (tags.empty() ? "" : " Tags { " + tags + " }\n") + passes + " }\n}\n";
}

BuiltinShaderSource Source(const std::string& resourceName, const std::string& name, const std::string& properties,
                           const std::string& passes, const std::string& tags = "")
{
    return {resourceName, name, ShaderText(name, properties, passes, tags)};
}

// Position only, one colour for every fragment.
std::string SolidProgram(const std::string& colour)
{
    return "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\n" +
           (colour == "_Color" ? std::string("uniform vec4 _Color;\n") : std::string()) +
           "void main() { gl_FragColor = " + colour + "; }\n#endif\n";
}

enum TextureTint : uint32_t
{
    kTintNone = 0,
    kTintColorProperty = 1 << 0,
    kTintVertexColor = 1 << 1,
    // The texture gives only the alpha (font atlases).
    kTintAlphaOnly = 1 << 2,
    // The colour is multiplied by its alpha (premultiplied blending).
    kTintPremultiply = 1 << 3,
    // The alpha is multiplied by the immediate-mode GUI's clip texture, sampled where
    // "_GUIClipTextureMatrix" maps the eye-space position: nothing draws outside the visible clip.
    kTintGUIClip = 1 << 4,
};

// The texture (scaled and offset by its _ST vector) times what the tint asks for. A global
// texture other than _MainTex is sampled without scale and offset.
std::string TexturedProgram(uint32_t tint, const std::string& texture = "_MainTex")
{
    const bool vertexColor = tint & kTintVertexColor;
    const bool clipped = tint & kTintGUIClip;
    const bool scaled = texture == "_MainTex";
    std::string glsl = "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n";
    if (vertexColor)
        glsl += "attribute vec4 _glesColor;\nvarying lowp vec4 xlv_COLOR;\n";
    glsl += "uniform mat4 glstate_matrix_mvp;\n";
    if (clipped)
        glsl += "uniform mat4 glstate_matrix_modelview0;\nuniform mat4 _GUIClipTextureMatrix;\n"
                "varying highp vec2 xlv_CLIPUV;\n";
    if (scaled)
        glsl += "uniform vec4 _MainTex_ST;\n";
    glsl += "varying highp vec2 xlv_TEXCOORD0;\nvoid main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n";
    glsl += scaled ? "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _MainTex_ST.xy + _MainTex_ST.zw;\n"
                   : "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n";
    if (vertexColor)
        glsl += "  xlv_COLOR = _glesColor;\n";
    if (clipped)
        glsl += "  xlv_CLIPUV = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy;\n";
    glsl += "}\n#endif\n#ifdef FRAGMENT\nuniform sampler2D " + texture + ";\nvarying highp vec2 xlv_TEXCOORD0;\n";
    if (vertexColor)
        glsl += "varying lowp vec4 xlv_COLOR;\n";
    if (clipped)
        glsl += "uniform sampler2D _GUIClipTexture;\nvarying highp vec2 xlv_CLIPUV;\n";
    if (tint & kTintColorProperty)
        glsl += "uniform lowp vec4 _Color;\n";
    glsl += "void main() {\n  lowp vec4 texel = texture2D(" + texture + ", xlv_TEXCOORD0);\n  lowp vec4 colour = ";
    glsl += (tint & kTintAlphaOnly) ? "vec4(1.0, 1.0, 1.0, texel.a)" : "texel";
    if (tint & kTintColorProperty)
        glsl += " * _Color";
    if (vertexColor)
        glsl += " * xlv_COLOR";
    glsl += ";\n";
    if (clipped)
        glsl += "  colour.a *= texture2D(_GUIClipTexture, xlv_CLIPUV).a;\n";
    if (tint & kTintPremultiply)
        glsl += "  colour.rgb *= colour.a;\n";
    glsl += "  gl_FragColor = colour;\n}\n#endif\n";
    return glsl;
}

// A video picture from its three 8-bit planes (Y, Cb and Cr in the alpha of each texture): the
// luma plane's scale and offset crop and flip it, both chroma planes share the Cb plane's; BT.601
// studio range to RGB.
std::string VideoYCbCrProgram()
{
    return "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
           "uniform mat4 glstate_matrix_mvp;\nuniform vec4 _YTex_ST;\nuniform vec4 _CbTex_ST;\n"
           "varying highp vec2 xlv_TEXCOORD0;\nvarying highp vec2 xlv_TEXCOORD1;\n"
           "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
           "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy * _YTex_ST.xy + _YTex_ST.zw;\n"
           "  xlv_TEXCOORD1 = _glesMultiTexCoord0.xy * _CbTex_ST.xy + _CbTex_ST.zw;\n}\n#endif\n"
           "#ifdef FRAGMENT\nuniform sampler2D _YTex;\nuniform sampler2D _CbTex;\nuniform sampler2D _CrTex;\n"
           "varying highp vec2 xlv_TEXCOORD0;\nvarying highp vec2 xlv_TEXCOORD1;\n"
           "void main() {\n  mediump float y = (texture2D(_YTex, xlv_TEXCOORD0).a - 0.0627) * 1.164;\n"
           "  mediump float cb = texture2D(_CbTex, xlv_TEXCOORD1).a - 0.502;\n"
           "  mediump float cr = texture2D(_CrTex, xlv_TEXCOORD1).a - 0.502;\n"
           "  gl_FragColor = vec4(clamp(vec3(y + 1.596 * cr, y - 0.392 * cb - 0.813 * cr, y + 2.017 * cb), 0.0, 1.0),"
           " 1.0);\n}\n#endif\n";
}

// The canvas shader: (texel + _TextureSampleAdd) times the vertex colour; with _UseClipRect set,
// transparent outside _ClipRect (x0, y0, x1, y1) on the canvas-space position. With alpha clip,
// fragments that end (nearly) transparent are discarded, so a mask writes its stencil only where
// its graphic shows.
// With grey, the colour moves towards its luminance by "_UIGrey".
std::string CanvasProgram(bool alphaClip, bool grey = false)
{
    return "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\nattribute vec4 _glesMultiTexCoord0;\n"
           "uniform mat4 glstate_matrix_mvp;\nvarying lowp vec4 xlv_COLOR;\nvarying highp vec2 xlv_TEXCOORD0;\n"
           "varying highp vec2 xlv_CANVASPOS;\n"
           "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n  xlv_COLOR = _glesColor;\n"
           "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n  xlv_CANVASPOS = _glesVertex.xy;\n}\n#endif\n"
           "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nuniform lowp vec4 _TextureSampleAdd;\n"
           "uniform highp float _UseClipRect;\nuniform highp vec4 _ClipRect;\nvarying lowp vec4 xlv_COLOR;\n" +
           std::string(grey ? std::string("uniform lowp float ") + KolviEngine::UIShaderProperties::kGrey + ";\n" : "") +
           "varying highp vec2 xlv_TEXCOORD0;\nvarying highp vec2 xlv_CANVASPOS;\n"
           "void main() {\n  lowp vec4 colour = (texture2D(_MainTex, xlv_TEXCOORD0) + _TextureSampleAdd) * xlv_COLOR;\n"
           "  if (_UseClipRect > 0.5) {\n"
           "    highp vec2 inside = step(_ClipRect.xy, xlv_CANVASPOS) * step(xlv_CANVASPOS, _ClipRect.zw);\n"
           "    colour.a *= inside.x * inside.y;\n  }\n" +
           std::string(grey ? std::string("  colour.rgb = mix(colour.rgb, vec3(dot(colour.rgb, vec3(0.299, 0.587, 0.114))), ") +
                                  KolviEngine::UIShaderProperties::kGrey + ");\n"
                            : "") +
           std::string(alphaClip ? "  if (colour.a < 0.001) discard;\n" : "") + "  gl_FragColor = colour;\n}\n#endif\n";
}

// The cube filters' programs: a full-target quad whose first texture coordinate is the cube
// direction of the face's corner, sampled at the mip level "_Level" (an explicit level needs
// GLSL ES 3.00).
std::string CubeFilterProgram(const std::string& uniforms, const std::string& body)
{
    return "\n#ifdef VERTEX\n#version 300 es\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\n"
           "uniform mat4 glstate_matrix_mvp;\nout highp vec3 xlv_TEXCOORD0;\n"
           "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
           "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xyz;\n}\n#endif\n"
           "#ifdef FRAGMENT\n#version 300 es\nuniform highp float _Level;\n" +
           uniforms + "in highp vec3 xlv_TEXCOORD0;\nout lowp vec4 kolvi_FragColor;\nvoid main() {\n" + body +
           "}\n#endif\n";
}

// A blur of the cube around the direction: taps along the two axes across the face, "_Radius"
// on each side, "_Texel" apart (scaled by "_Scale"), weighted by a tent.
std::string CubeBlurBody()
{
    return "  highp vec3 d = normalize(xlv_TEXCOORD0);\n"
           "  highp vec3 side = abs(d.y) < 0.999 ? normalize(cross(d, vec3(0.0, 1.0, 0.0))) : vec3(1.0, 0.0, 0.0);\n"
           "  highp vec3 up = cross(side, d);\n"
           "  highp float stride = 2.0 * _Texel * _Scale;\n"
           "  highp vec4 sum = vec4(0.0);\n  highp float total = 0.0;\n"
           "  for (int i = -3; i <= 3; ++i) {\n"
           "    highp float t = float(i);\n"
           "    if (abs(t) > _Radius) continue;\n"
           "    highp float w = _Radius + 1.0 - abs(t);\n"
           "    sum += w * textureLod(_MainTex, d + side * (t * stride), _Level);\n"
           "    sum += w * textureLod(_MainTex, d + up * (t * stride), _Level);\n"
           "    total += 2.0 * w;\n  }\n"
           "  kolvi_FragColor = sum / total;\n";
}

// The view-space normal (stereographic, in rg) and the linear depth over the far plane (two 8-bit
// parts, in ba) of opaque objects.
std::string DepthNormalsProgram()
{
    return "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\n"
           "uniform mat4 glstate_matrix_mvp;\nuniform mat4 glstate_matrix_modelview0;\n"
           "uniform mat4 glstate_matrix_invtrans_modelview0;\nuniform highp vec4 _ProjectionParams;\n"
           "varying highp vec4 xlv_NORMALDEPTH;\n"
           "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
           "  xlv_NORMALDEPTH.xyz = (glstate_matrix_invtrans_modelview0 * vec4(_glesNormal, 0.0)).xyz;\n"
           "  xlv_NORMALDEPTH.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;\n}\n#endif\n"
           "#ifdef FRAGMENT\nvarying highp vec4 xlv_NORMALDEPTH;\n"
           "void main() {\n  highp vec3 n = normalize(xlv_NORMALDEPTH.xyz);\n"
           "  highp vec2 normal = n.xy / ((n.z + 1.0) * 1.7777) * 0.5 + 0.5;\n"
           "  highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(xlv_NORMALDEPTH.w, 0.0, 0.999));\n"
           "  depth.x -= depth.y / 255.0;\n  gl_FragColor = vec4(normal, depth);\n}\n#endif\n";
}

// The deferred paths' depth-normals: the camera depth and the world normals of "_CameraNormalsTexture"
// (either path's) encoded as the depth-normals replacement encodes objects; the background keeps
// the clear value.
std::string CombineDepthNormalsProgram()
{
    return "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\nuniform highp sampler2D _CameraDepthTexture;\nuniform highp sampler2D _CameraNormalsTexture;\n"
           "uniform highp mat4 _WorldToCamera;\nuniform highp vec4 _ZBufferParams;\nuniform highp vec4 _ScreenParams;\n"
           "void main() {\n  highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
           "  highp float d = texture2D(_CameraDepthTexture, uv).r;\n"
           "  if (d >= 1.0) { gl_FragColor = vec4(0.5, 0.5, 1.0, 1.0); return; }\n"
           "  highp vec3 world = texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0;\n"
           "  highp vec3 v = (_WorldToCamera * vec4(world, 0.0)).xyz;\n"
           "  highp vec3 n = normalize(vec3(v.xy, -v.z));\n"
           "  highp vec2 normal = n.xy / ((n.z + 1.0) * 1.7777) * 0.5 + 0.5;\n"
           "  highp float linear = 1.0 / (_ZBufferParams.x * d + _ZBufferParams.y);\n"
           "  highp vec2 depth = fract(vec2(1.0, 255.0) * clamp(linear, 0.0, 0.999));\n"
           "  depth.x -= depth.y / 255.0;\n  gl_FragColor = vec4(normal, depth);\n}\n#endif\n";
}

// The directional light's shadow in screen space: the camera depth and the quad's far-plane ray
// give the view position (z forward, as "_CameraToWorld" takes it), its distance picks the cascade, the cascade's matrix the map sample;
// the soft variant averages a 5 x 5 grid of comparisons.
std::string CollectShadowsProgram(bool filtered)
{
    std::string glsl =
        "\n#ifdef VERTEX\n#version 300 es\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord0;\nin vec3 _glesNormal;\n"
        "uniform mat4 glstate_matrix_mvp;\nout highp vec2 xlv_TEXCOORD0;\nout highp vec3 xlv_RAY;\n"
        "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n"
        "  xlv_RAY = _glesNormal;\n}\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nout lowp vec4 kolvi_FragColor;\n"
        "uniform highp sampler2D _CameraDepthTexture;\nuniform lowp sampler2DShadow _ShadowMapTexture;\n"
        "uniform highp vec4 _ZBufferParams;\nuniform highp mat4 _CameraToWorld;\nuniform highp mat4 _World2Shadow;\n"
        "uniform highp mat4 _World2Shadow1;\nuniform highp mat4 _World2Shadow2;\nuniform highp mat4 _World2Shadow3;\n"
        "uniform highp vec4 _LightSplitsNear;\nuniform highp vec4 _LightSplitsFar;\nuniform highp vec4 _LightShadowData;\n"
        "uniform highp vec4 _ShadowOffsets0;\n"
        "in highp vec2 xlv_TEXCOORD0;\nin highp vec3 xlv_RAY;\n"
        "void main() {\n  highp float depth = texture(_CameraDepthTexture, xlv_TEXCOORD0).x;\n"
        "  highp vec3 view = xlv_RAY / (_ZBufferParams.x * depth + _ZBufferParams.y);\n"
        "  highp vec4 world = _CameraToWorld * vec4(view, 1.0);\n"
        "  highp vec4 z = vec4(view.z);\n"
        "  highp vec4 weights = vec4(greaterThanEqual(z, _LightSplitsNear)) * vec4(lessThan(z, _LightSplitsFar));\n"
        "  highp vec4 coord = (_World2Shadow * world) * weights.x + (_World2Shadow1 * world) * weights.y +\n"
        "                     (_World2Shadow2 * world) * weights.z + (_World2Shadow3 * world) * weights.w;\n";
    if (filtered)
        glsl += "  lowp float lit = 0.0;\n  for (int y = -2; y <= 2; ++y)\n    for (int x = -2; x <= 2; ++x)\n"
                "      lit += texture(_ShadowMapTexture, coord.xyz + vec3(float(x), float(y), 0.0) *\n"
                "                         abs(_ShadowOffsets0.x) * 2.0);\n  lit /= 25.0;\n";
    else
        glsl += "  lowp float lit = texture(_ShadowMapTexture, coord.xyz);\n";
    glsl += "  // Beyond the last cascade nothing is shadowed.\n"
            "  lit = max(lit, 1.0 - dot(weights, vec4(1.0)));\n"
            "  kolvi_FragColor = vec4(_LightShadowData.x + lit * (1.0 - _LightShadowData.x));\n}\n#endif\n";
    return glsl;
}

// Sub-shader 0 samples once; sub-shader 1, tagged for the 5 x 5 filter, serves soft shadows.
std::string CollectShadowsShaderText()
{
    const char* const state = "ZTest Always Cull Off ZWrite Off";
    return "Shader \"Hidden/Internal-PrePassCollectShadows\" {\n SubShader {\n" +
           Pass(state, CollectShadowsProgram(false)) +
           " }\n SubShader {\n Tags { \"ShadowmapFilter\" = \"PCF_5x5\" }\n" +
           Pass(state, CollectShadowsProgram(true)) + " }\n}\n";
}

// The deferred shading shader. Pass 0 lights one light per pixel from the G-buffer (albedo in 0,
// normals in 2) and the camera's depth, which gives the position through the inverse projection
// (whose view space looks along +z, the camera-to-world matrix's along -z):
// additive in HDR, else exp2(-light) for the multiplicative LDR buffer. Pass 1 resolves the LDR
// buffer on object pixels (stencil bit 7). The light, shadow and HDR keywords pick the variant: a
// shadowed directional light reads its screen-space mask ("SHADOWS_SCREEN"), which holds the
// shadow strength already; a shadowed spot light compares against its map ("SHADOWS_DEPTH"), a
// shadowed point light against the distance its cube keeps, packed into RGBA8 ("SHADOWS_CUBE").
enum class DeferredShadow
{
    kNone,
    kScreenMask,
    kSpotMap,
    kPointCube,
};

std::string DeferredLightProgram(bool directional, bool hdr, bool prepass = false,
                                 DeferredShadow shadow = DeferredShadow::kNone)
{
    std::string glsl =
        "\n#ifdef VERTEX\n#version 300 es\nin vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nout lowp vec4 kolvi_FragColor;\n"
        "uniform highp sampler2D _CameraDepthTexture;\nuniform lowp sampler2D _CameraGBufferTexture0;\n"
        "uniform highp sampler2D _CameraGBufferTexture2;\nuniform highp vec4 _ScreenParams;\n"
        "uniform highp mat4 kolvi_CameraInvProjection;\nuniform highp mat4 _CameraToWorld;\n"
        "uniform highp vec4 _LightPos;\nuniform highp vec4 _LightDir;\nuniform highp vec4 _LightColor;\n"
        "void main() {\n  highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
        "  highp float depth = texture(_CameraDepthTexture, uv).r;\n"
        "  highp vec4 view = kolvi_CameraInvProjection * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);\n"
        "  highp vec3 world = (_CameraToWorld * vec4(view.xy / view.w, -view.z / view.w, 1.0)).xyz;\n"
        "  highp vec3 n = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);\n"
        "  lowp vec3 albedo = texture(_CameraGBufferTexture0, uv).rgb;\n";
    if (prepass)
    {
        // The pre-pass lights without albedo, from the base pass's normals.
        const std::string gbuffer2 = "texture(_CameraGBufferTexture2, uv)";
        glsl.replace(glsl.find(gbuffer2), gbuffer2.size(), "texture(_CameraNormalsTexture, uv)");
        glsl.replace(glsl.find("_CameraGBufferTexture2;"), 23, "_CameraNormalsTexture;");
        glsl.replace(glsl.find("texture(_CameraGBufferTexture0, uv).rgb"), 39, "vec3(1.0)");
    }
    glsl += directional ? "  highp vec3 toLight = -_LightDir.xyz;\n  highp float atten = 1.0;\n"
                        : "  highp vec3 d = _LightPos.xyz - world;\n  highp float dd = max(dot(d, d), 1e-6);\n"
                          "  highp vec3 toLight = d * inversesqrt(dd);\n"
                          "  highp float atten = clamp(1.0 - dd * _LightPos.w, 0.0, 1.0);\n";
    const size_t fragmentMain = glsl.find("void main() {\n  highp vec2 uv");
    if (shadow == DeferredShadow::kScreenMask)
    {
        glsl.replace(fragmentMain, 0, "uniform lowp sampler2D _ShadowMapTexture;\n");
        glsl += "  atten *= texture(_ShadowMapTexture, uv).r;\n";
    }
    else if (shadow == DeferredShadow::kSpotMap)
    {
        glsl.replace(fragmentMain, 0,
                     "uniform highp sampler2DShadow _ShadowMapTexture;\nuniform highp mat4 _World2Shadow;\n"
                     "uniform highp vec4 _LightShadowData;\n");
        glsl += "  atten *= _LightShadowData.x + textureProj(_ShadowMapTexture, _World2Shadow * vec4(world, 1.0)) * "
                "(1.0 - _LightShadowData.x);\n";
    }
    else if (shadow == DeferredShadow::kPointCube)
    {
        glsl.replace(fragmentMain, 0,
                     "uniform highp samplerCube _ShadowMapTexture;\nuniform highp vec4 _LightPositionRange;\n"
                     "uniform highp vec4 _LightShadowData;\n");
        // The stored distance is pulled in a little so a surface does not shadow itself.
        glsl += "  highp vec3 fromLight = world - _LightPositionRange.xyz;\n"
                "  highp float stored = dot(texture(_ShadowMapTexture, fromLight), "
                "vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));\n"
                "  atten *= stored < 0.97 * length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;\n";
    }
    glsl += "  highp vec3 light = albedo * _LightColor.rgb * max(0.0, dot(n, normalize(toLight))) * atten;\n";
    glsl += hdr ? "  kolvi_FragColor = vec4(light, 0.0);\n" : "  kolvi_FragColor = vec4(exp2(-light), 1.0);\n";
    return glsl + "}\n#endif\n";
}

// The shadow variants of a light type: the directional light's mask, or the spot map and the
// point cube of the other lights.
std::vector<DeferredShadow> DeferredLightShadows(bool directional)
{
    if (directional)
        return {DeferredShadow::kNone, DeferredShadow::kScreenMask};
    return {DeferredShadow::kNone, DeferredShadow::kSpotMap, DeferredShadow::kPointCube};
}

std::string DeferredLightKeywords(bool directional, DeferredShadow shadow, bool hdr)
{
    std::string keywords;
    if (directional)
        keywords += " \"DIRECTIONAL\"";
    if (shadow == DeferredShadow::kScreenMask)
        keywords += " \"SHADOWS_SCREEN\"";
    else if (shadow == DeferredShadow::kSpotMap)
        keywords += " \"SHADOWS_DEPTH\"";
    else if (shadow == DeferredShadow::kPointCube)
        keywords += " \"SHADOWS_CUBE\"";
    if (hdr)
        keywords += " \"KOLVI_HDR_ON\"";
    return keywords.empty() ? "" : " Keywords {" + keywords + " }";
}

std::string DeferredShadingShaderText()
{
    std::string vertex, fragment;
    for (const bool directional : {false, true})
        for (const DeferredShadow shadow : DeferredLightShadows(directional))
            for (const bool hdr : {false, true})
            {
                const std::string keywords = DeferredLightKeywords(directional, shadow, hdr);
                vertex += " SubProgram { \"" + DeferredLightProgram(directional, hdr, false, shadow) + "\"" +
                          keywords + " }";
                fragment += " SubProgram { \"\"" + keywords + " }";
            }
    const std::string lights = PassOfPrograms("ZWrite Off Blend [_SrcBlend] [_DstBlend]",
                                              "Program \"vp\" {" + vertex + " }\n  Program \"fp\" {" + fragment + " }\n");
    const std::string resolve =
        "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
        "uniform mat4 glstate_matrix_mvp;\nvarying highp vec2 xlv_TEXCOORD0;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n"
        "#endif\n#ifdef FRAGMENT\nuniform highp sampler2D _LightBuffer;\nvarying highp vec2 xlv_TEXCOORD0;\n"
        "void main() {\n  highp vec3 encoded = max(texture2D(_LightBuffer, xlv_TEXCOORD0).rgb, vec3(1e-5));\n"
        "  gl_FragColor = vec4(-log2(encoded), 1.0);\n}\n#endif\n";
    const std::string final = Pass("ZTest Always Cull Off ZWrite Off\n  Stencil { Ref 128 ReadMask 128 Comp Equal }",
                                   resolve);
    return ShaderText("Hidden/Internal-DeferredShading",
                      "  _SrcBlend (\"Source Blend\", Float) = 1\n  _DstBlend (\"Destination Blend\", Float) = 1\n"
                      "  _LightTexture0 (\"Cookie\", 2D) = \"white\" {}\n"
                      "  _LightTextureB0 (\"Attenuation\", 2D) = \"white\" {}\n",
                      lights + final);
}

// The deferred reflections shader. Pass 0 reflects the view ray about the G-buffer normal at the
// position the depth gives, samples "kolvi_SpecCube0" (box-projected when its position's w is set)
// and writes the probe's weight as alpha: 1 inside its box, falling to 0 over the blend distance
// in "kolvi_SpecCube1_ProbePosition".w. Pass 1 composites the buffer, scaled by the specular
// colour of G-buffer 1, on object pixels: added in HDR, as exp2(-reflection) into the
// multiplicative LDR buffer.
std::string DeferredReflectionProgram()
{
    return "\n#ifdef VERTEX\n#version 300 es\nin vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\n#version 300 es\nout lowp vec4 kolvi_FragColor;\n"
           "uniform highp sampler2D _CameraDepthTexture;\nuniform highp sampler2D _CameraGBufferTexture2;\n"
           "uniform highp vec4 _ScreenParams;\nuniform highp mat4 kolvi_CameraInvProjection;\n"
           "uniform highp mat4 _CameraToWorld;\nuniform highp vec4 _WorldSpaceCameraPos;\n"
           "uniform lowp samplerCube kolvi_SpecCube0;\nuniform highp vec4 kolvi_SpecCube0_HDR;\n"
           "uniform highp vec4 kolvi_SpecCube0_BoxMin;\nuniform highp vec4 kolvi_SpecCube0_BoxMax;\n"
           "uniform highp vec4 kolvi_SpecCube0_ProbePosition;\nuniform highp vec4 kolvi_SpecCube1_ProbePosition;\n"
           "void main() {\n  highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
           "  highp float depth = texture(_CameraDepthTexture, uv).r;\n"
           "  highp vec4 view = kolvi_CameraInvProjection * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);\n"
           "  highp vec3 world = (_CameraToWorld * vec4(view.xy / view.w, -view.z / view.w, 1.0)).xyz;\n"
           "  highp vec3 n = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);\n"
           "  highp vec3 r = reflect(normalize(world - _WorldSpaceCameraPos.xyz), n);\n"
           "  if (kolvi_SpecCube0_ProbePosition.w > 0.0) {\n"
           "    highp vec3 wall = mix(kolvi_SpecCube0_BoxMin.xyz, kolvi_SpecCube0_BoxMax.xyz, step(0.0, r));\n"
           "    highp vec3 reach = (wall - world) / r;\n"
           "    r = world + r * min(min(reach.x, reach.y), reach.z) - kolvi_SpecCube0_ProbePosition.xyz;\n  }\n"
           "  lowp vec3 probe = texture(kolvi_SpecCube0, r).rgb * kolvi_SpecCube0_HDR.x;\n"
           "  highp vec3 outside = max(max(kolvi_SpecCube0_BoxMin.xyz - world, world - kolvi_SpecCube0_BoxMax.xyz), vec3(0.0));\n"
           "  highp float weight = 1.0 - clamp(length(outside) / kolvi_SpecCube1_ProbePosition.w, 0.0, 1.0);\n"
           "  kolvi_FragColor = vec4(probe, weight);\n}\n#endif\n";
}

std::string DeferredReflectionCompositeProgram(bool hdr)
{
    return std::string("\n#ifdef VERTEX\n#version 300 es\nin vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                       "#ifdef FRAGMENT\n#version 300 es\nout lowp vec4 kolvi_FragColor;\n"
                       "uniform highp sampler2D _CameraReflectionsTexture;\nuniform lowp sampler2D _CameraGBufferTexture1;\n"
                       "uniform highp vec4 _ScreenParams;\n"
                       "void main() {\n  highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;\n"
                       "  highp vec3 reflection = texture(_CameraReflectionsTexture, uv).rgb * "
                       "texture(_CameraGBufferTexture1, uv).rgb;\n") +
           (hdr ? "  kolvi_FragColor = vec4(reflection, 0.0);\n" : "  kolvi_FragColor = vec4(exp2(-reflection), 1.0);\n") +
           "}\n#endif\n";
}

std::string DeferredReflectionsShaderText()
{
    const std::string probes = Pass("ZWrite Off Blend [_SrcBlend] [_DstBlend]", DeferredReflectionProgram());
    const std::string composite =
        PassOfPrograms("ZTest Always Cull Off ZWrite Off Blend [_SrcBlend] [_DstBlend]\n"
                       "  Stencil { Ref 128 ReadMask 128 Comp Equal }",
                       ProgramPairWithKeywordVariant(DeferredReflectionCompositeProgram(false), "KOLVI_HDR_ON",
                                                     DeferredReflectionCompositeProgram(true)));
    return ShaderText("Hidden/Internal-DeferredReflections",
                      "  _SrcBlend (\"Source Blend\", Float) = 1\n  _DstBlend (\"Destination Blend\", Float) = 0\n",
                      probes + composite);
}

// The legacy pre-pass lighting shader: pass 0 accumulates one light per pixel without albedo into
// the multiplicative LDR light buffer (exp2(-light)), pass 1 adds it into the HDR one; the light
// keyword picks the variant.
std::string PrePassLightingShaderText()
{
    std::string passes;
    for (const bool hdr : {false, true})
    {
        std::string vertex, fragment;
        for (const bool directional : {false, true})
            for (const DeferredShadow shadow : DeferredLightShadows(directional))
            {
                const std::string keywords = DeferredLightKeywords(directional, shadow, false);
                vertex += " SubProgram { \"" + DeferredLightProgram(directional, hdr, true, shadow) + "\"" +
                          keywords + " }";
                fragment += " SubProgram { \"\"" + keywords + " }";
            }
        passes += PassOfPrograms("ZWrite Off Blend [_SrcBlend] [_DstBlend]",
                                 "Program \"vp\" {" + vertex + " }\n  Program \"fp\" {" + fragment + " }\n");
    }
    return ShaderText("Hidden/Internal-PrePassLighting",
                      "  _SrcBlend (\"Source Blend\", Float) = 1\n  _DstBlend (\"Destination Blend\", Float) = 1\n"
                      "  _LightTexture0 (\"Cookie\", 2D) = \"white\" {}\n"
                      "  _LightTextureB0 (\"Attenuation\", 2D) = \"white\" {}\n",
                      passes);
}

const char* const kCubeFilterState = "ZTest Always Cull Off ZWrite Off";

const char* const kColorAndTexture = "  _Color (\"Color\", Color) = (1, 1, 1, 1)\n  _MainTex (\"Texture\", 2D) = \"white\" {}\n";
const char* const kTextureOnly = "  _MainTex (\"Texture\", 2D) = \"white\" {}\n";
const char* const kTransparentTags = "\"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\"";
const char* const kAlphaBlend = "Blend SrcAlpha OneMinusSrcAlpha ZWrite Off Cull Off";
const char* const kGUIClipState = "Blend SrcAlpha OneMinusSrcAlpha ZTest Always ZWrite Off Cull Off";

// Pass i of the clear shader clears what clear flags i name: 1 colour, 2 depth, 4 stencil.
std::string ClearPasses()
{
    std::string passes;
    for (int32_t flags = 0; flags < 8; ++flags)
    {
        std::string state = "ZTest Always Cull Off";
        state += (flags & 1) ? " ColorMask RGBA" : " ColorMask 0";
        state += (flags & 2) ? " ZWrite On" : " ZWrite Off";
        if (flags & 4)
            state += " Stencil { Ref [_Stencil] Comp Always Pass Replace }";
        passes += Pass(state, SolidProgram("_Color"));
    }
    return passes;
}

// The meta pass: the vertices placed by their lightmap coordinates (uv1) through the static or
// the dynamic lightmap rectangle, as "kolvi_MetaVertexControl" picks; the albedo ("_Color", capped
// at "kolvi_MaxOutputValue") or, for "kolvi_MetaFragmentControl".y, the emission
// ("_EmissionColor") in RGBM of range 97, as the GI kit reads it.
std::string GIMetaProgram()
{
    return "\n#ifdef VERTEX\nattribute vec4 _glesMultiTexCoord1;\nuniform mat4 glstate_matrix_mvp;\n"
           "uniform vec4 kolvi_LightmapST;\nuniform vec4 kolvi_DynamicLightmapST;\nuniform vec4 kolvi_MetaVertexControl;\n"
           "void main() {\n  vec4 st = kolvi_MetaVertexControl.x > 0.0 ? kolvi_LightmapST : kolvi_DynamicLightmapST;\n"
           "  gl_Position = glstate_matrix_mvp * vec4(_glesMultiTexCoord1.xy * st.xy + st.zw, 0.0, 1.0);\n}\n#endif\n"
           "#ifdef FRAGMENT\nuniform highp vec4 _Color;\nuniform highp vec4 _EmissionColor;\n"
           "uniform highp vec4 kolvi_MetaFragmentControl;\nuniform highp float kolvi_MaxOutputValue;\n"
           "void main() {\n  if (kolvi_MetaFragmentControl.x > 0.0) {\n"
           "    gl_FragColor = vec4(min(_Color.rgb, vec3(kolvi_MaxOutputValue)), 1.0);\n  } else {\n"
           "    highp vec3 e = max(_EmissionColor.rgb, vec3(0.0));\n"
           "    highp float m = ceil(clamp(max(max(e.r, e.g), e.b) / 97.0, 0.0, 1.0) * 255.0) / 255.0;\n"
           "    gl_FragColor = m > 0.0 ? vec4(clamp(e / (97.0 * m), 0.0, 1.0), m) : vec4(0.0);\n  }\n}\n#endif\n";
}
// A terrain splat pass: four layers weighted by the control map's channels, each tiled by its
// scale and offset over the terrain's uv; unlit, as the legacy diffuse the base map draws with.
std::string TerrainSplatProgram()
{
    std::string glsl = "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                       "uniform mat4 glstate_matrix_mvp;\n";
    for (const char* layer : {"0", "1", "2", "3"})
        glsl += std::string("uniform vec4 _Splat") + layer + "_ST;\n";
    glsl += "varying highp vec2 xlv_TEXCOORD0;\nvarying highp vec4 xlv_TEXCOORD1;\nvarying highp vec4 xlv_TEXCOORD2;\n"
            "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
            "  highp vec2 uv = _glesMultiTexCoord0.xy;\n  xlv_TEXCOORD0 = uv;\n"
            "  xlv_TEXCOORD1 = vec4(uv * _Splat0_ST.xy + _Splat0_ST.zw, uv * _Splat1_ST.xy + _Splat1_ST.zw);\n"
            "  xlv_TEXCOORD2 = vec4(uv * _Splat2_ST.xy + _Splat2_ST.zw, uv * _Splat3_ST.xy + _Splat3_ST.zw);\n"
            "}\n#endif\n#ifdef FRAGMENT\nuniform sampler2D _Control;\nuniform sampler2D _Splat0;\n"
            "uniform sampler2D _Splat1;\nuniform sampler2D _Splat2;\nuniform sampler2D _Splat3;\n"
            "varying highp vec2 xlv_TEXCOORD0;\nvarying highp vec4 xlv_TEXCOORD1;\nvarying highp vec4 xlv_TEXCOORD2;\n"
            "void main() {\n  lowp vec4 weights = texture2D(_Control, xlv_TEXCOORD0);\n"
            "  lowp vec3 colour = weights.r * texture2D(_Splat0, xlv_TEXCOORD1.xy).rgb;\n"
            "  colour += weights.g * texture2D(_Splat1, xlv_TEXCOORD1.zw).rgb;\n"
            "  colour += weights.b * texture2D(_Splat2, xlv_TEXCOORD2.xy).rgb;\n"
            "  colour += weights.a * texture2D(_Splat3, xlv_TEXCOORD2.zw).rgb;\n"
            "  gl_FragColor = vec4(colour, 1.0);\n}\n#endif\n";
    return glsl;
}

const char* const kTerrainSplatProperties =
    "  _Control (\"Control\", 2D) = \"red\" {}\n  _Splat0 (\"Layer 0\", 2D) = \"white\" {}\n"
    "  _Splat1 (\"Layer 1\", 2D) = \"white\" {}\n  _Splat2 (\"Layer 2\", 2D) = \"white\" {}\n"
    "  _Splat3 (\"Layer 3\", 2D) = \"white\" {}\n  _MainTex (\"Base Map\", 2D) = \"white\" {}\n";

// A terrain's first splat pass, naming its add pass and the legacy diffuse the distant base map
// draws in as its dependencies; the add pass blends each further four layers onto it.
BuiltinShaderSource TerrainFirstPass(const std::string& name, const std::string& addPass)
{
    BuiltinShaderSource source =
        Source("", name, kTerrainSplatProperties, Pass("", TerrainSplatProgram()), "\"Queue\" = \"Geometry-100\"");
    source.text.insert(source.text.rfind('}'), " Dependency \"AddPassShader\" = \"" + addPass +
                                                    "\"\n Dependency \"BaseMapShader\" = \"Diffuse\"\n");
    return source;
}
BuiltinShaderSource TerrainAddPass(const std::string& name)
{
    return Source("", name, kTerrainSplatProperties, Pass("Blend One One ZWrite Off", TerrainSplatProgram()),
                  "\"Queue\" = \"Geometry-99\"");
}

// A detail layer's patches: texture times vertex colour (its alpha is the waving weight, not
// coverage), gone past the detail distance (patches and the camera position are both in the
// terrain's space); grass is cut out at "_Cutoff", and billboard grass spreads each quad's
// corners (kept in the tangent) along the camera's right and up.
std::string TerrainDetailProgram(bool billboard, bool cutout)
{
    std::string glsl = "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\n"
                       "attribute vec4 _glesMultiTexCoord0;\n";
    if (billboard)
        glsl += "attribute vec4 _glesTANGENT;\nuniform vec4 _CameraRight;\nuniform vec4 _CameraUp;\n";
    glsl += "uniform mat4 glstate_matrix_mvp;\nuniform vec4 _CameraPosition;\n"
            "varying lowp vec4 xlv_COLOR;\nvarying highp vec2 xlv_TEXCOORD0;\nvarying highp float xlv_TEXCOORD1;\n"
            "void main() {\n  highp vec4 position = _glesVertex;\n";
    if (billboard)
        glsl += "  position.xyz += _CameraRight.xyz * _glesTANGENT.x + _CameraUp.xyz * _glesTANGENT.y;\n";
    glsl += "  gl_Position = glstate_matrix_mvp * position;\n  xlv_COLOR = _glesColor;\n"
            "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n"
            "  highp vec3 offset = position.xyz - _CameraPosition.xyz;\n"
            "  xlv_TEXCOORD1 = dot(offset, offset);\n}\n#endif\n"
            "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nuniform highp float _maxDistanceSqr;\n"
            "uniform lowp float _Cutoff;\nvarying lowp vec4 xlv_COLOR;\nvarying highp vec2 xlv_TEXCOORD0;\n"
            "varying highp float xlv_TEXCOORD1;\nvoid main() {\n"
            "  lowp vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0);\n"
            "  if (xlv_TEXCOORD1 > _maxDistanceSqr";
    glsl += cutout ? " || texel.a < _Cutoff) discard;\n" : ") discard;\n";
    glsl += "  gl_FragColor = vec4(texel.rgb * xlv_COLOR.rgb, 1.0);\n}\n#endif\n";
    return glsl;
}

const char* const kTerrainDetailProperties =
    "  _MainTex (\"Texture\", 2D) = \"white\" {}\n  _Cutoff (\"Cutoff\", Float) = 0.5\n";

// Far trees: each billboard quad's four vertices sit at its tree's foot; the second texture
// coordinate spreads them along the imposter camera's right and up, the first gives the atlas
// column and (by its sign) the row. Cut out where the atlas kept its clear colour; nothing
// beyond the tree distance (squared, in the XZ plane).
std::string TreeBillboardProgram()
{
    return "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\n"
           "attribute vec4 _glesMultiTexCoord0;\nattribute vec4 _glesMultiTexCoord1;\n"
           "uniform mat4 glstate_matrix_mvp;\nuniform vec4 _TreeBillboardCameraRight;\n"
           "uniform vec4 _TreeBillboardCameraUp;\nuniform vec4 _TreeBillboardCameraPos;\n"
           "uniform vec4 _TreeBillboardDistances;\nvarying lowp vec4 xlv_COLOR;\nvarying highp vec2 xlv_TEXCOORD0;\n"
           "void main() {\n  highp vec4 position = _glesVertex;\n"
           "  highp vec2 fromCamera = position.xz - _TreeBillboardCameraPos.xz;\n"
           "  position.xyz += _TreeBillboardCameraRight.xyz * _glesMultiTexCoord1.x +\n"
           "                  _TreeBillboardCameraUp.xyz * _glesMultiTexCoord1.y;\n"
           "  gl_Position = glstate_matrix_mvp * position;\n"
           "  if (dot(fromCamera, fromCamera) > _TreeBillboardDistances.x) gl_Position = vec4(2.0, 2.0, 2.0, 1.0);\n"
           "  xlv_COLOR = _glesColor;\n"
           "  xlv_TEXCOORD0 = vec2(_glesMultiTexCoord0.x, step(0.0, _glesMultiTexCoord0.y));\n}\n#endif\n"
           "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying lowp vec4 xlv_COLOR;\nvarying highp vec2 xlv_TEXCOORD0;\n"
           "void main() {\n  lowp vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0);\n"
           "  if (texel.a < 0.5) discard;\n  gl_FragColor = vec4(texel.rgb * xlv_COLOR.rgb, 1.0);\n}\n#endif\n";
}

} // namespace

std::string GIMetaPassText()
{
    return Pass("Tags { \"LightMode\" = \"Meta\" } Cull Off ZWrite Off ZTest Always", GIMetaProgram());
}

namespace
{
std::vector<BuiltinShaderSource> MakeBuiltinShaderSources()
{
    using namespace KolviEngine::UIShaderProperties;
    // Masks drive the stencil and the colour writes through these properties.
    const std::string uiStencilProperties = std::string(kColorAndTexture) + "  " + kStencilComp +
                                            " (\"Stencil Comparison\", Float) = 8\n  " + kStencilRef +
                                            " (\"Stencil ID\", Float) = 0\n  " + kStencilOp +
                                            " (\"Stencil Operation\", Float) = 0\n  " + kStencilWriteMask +
                                            " (\"Stencil Write Mask\", Float) = 255\n  " + kStencilReadMask +
                                            " (\"Stencil Read Mask\", Float) = 255\n  " + kColorMask +
                                            " (\"Color Mask\", Float) = 15\n  " + kAlphaClip +
                                            " (\"Alpha Clip\", Float) = 0\n";
    const std::string uiState =
        std::string("Stencil { Ref [") + kStencilRef + "] Comp [" + kStencilComp + "] Pass [" + kStencilOp +
        "] ReadMask [" + kStencilReadMask + "] WriteMask [" + kStencilWriteMask + "] }\n  ColorMask [" + kColorMask +
        "]\n  ZTest [kolvi_GUIZTestMode] Blend SrcAlpha OneMinusSrcAlpha ZWrite Off Cull Off";
    const std::string uiDefault = PassOfPrograms(
        uiState, ProgramPairWithKeywordVariant(CanvasProgram(false), kAlphaClipKeyword, CanvasProgram(true)));
    const std::string fontPass = Pass(kAlphaBlend, TexturedProgram(kTintColorProperty | kTintVertexColor | kTintAlphaOnly));
    const std::string lit = Pass("", TexturedProgram(kTintColorProperty));
    return {
        Source("Internal-ErrorShader.shader", "Hidden/InternalErrorShader", "",
               Pass("", SolidProgram("vec4(1.0, 0.0, 1.0, 1.0)"))),
        Source("Internal-Clear.shader", "Hidden/InternalClear",
               "  _Color (\"Color\", Color) = (0, 0, 0, 0)\n  _Stencil (\"Stencil\", Float) = 0\n", ClearPasses()),
        Source("Internal-BlitCopy.shader", "Hidden/BlitCopy", kTextureOnly,
               Pass("ZTest Always Cull Off ZWrite Off", TexturedProgram(kTintNone))),
        Source("Internal-GUITexture.shader", "Hidden/Internal-GUITexture", kTextureOnly,
               Pass("Blend SrcAlpha OneMinusSrcAlpha ZTest Always ZWrite Off Cull Off",
                    TexturedProgram(kTintVertexColor))),
        // The immediate-mode GUI's clipped textures (the draw colour comes as vertex colour) and
        // texts (the font atlas gives only the alpha, "_Color" the colour).
        Source("Internal-GUITextureClip.shader", "Hidden/Internal-GUITextureClip", kColorAndTexture,
               Pass(kGUIClipState, TexturedProgram(kTintColorProperty | kTintVertexColor | kTintGUIClip))),
        Source("Internal-GUITextureClipText.shader", "Hidden/Internal-GUITextureClipText", kColorAndTexture,
               Pass(kGUIClipState, TexturedProgram(kTintColorProperty | kTintAlphaOnly | kTintGUIClip))),
        // The falloff texture is the global one the render settings set; its alpha scales the
        // added colour.
        Source("Internal-Halo.shader", "Hidden/Internal-Halo", "",
               Pass("Blend One One ZWrite Off Cull Off",
                    TexturedProgram(kTintVertexColor | kTintAlphaOnly | kTintPremultiply, "_HaloFalloff")),
               kTransparentTags),
        Source("Internal-Flare.shader", "Hidden/Internal-Flare", "",
               Pass("Blend One One ZWrite Off ZTest Always Cull Off", TexturedProgram(kTintVertexColor, "_FlareTexture")),
               kTransparentTags),
        Source("Font.shader", "GUI/Text Shader", kColorAndTexture, fontPass, kTransparentTags),
        Source("Sprites-Default.shader", "Sprites/Default", kColorAndTexture,
               Pass("Blend One OneMinusSrcAlpha ZWrite Off Cull Off",
                    TexturedProgram(kTintColorProperty | kTintVertexColor | kTintPremultiply)),
               kTransparentTags),
        Source("UI/UI-Default.shader", "UI/Default", uiStencilProperties, uiDefault, kTransparentTags),
        Source("UI/UI-DefaultFont.shader", "UI/Default Font", kColorAndTexture, fontPass, kTransparentTags),
        Source("Normal-Diffuse.shader", "Legacy Shaders/Diffuse", kColorAndTexture, lit),
        Source("Standard.shader", "Standard", kColorAndTexture, lit + GIMetaPassText()),
        Source("Camera-DepthNormalTexture.shader", "Hidden/Camera-DepthNormalTexture", "",
               Pass("", DepthNormalsProgram()), "\"RenderType\" = \"Opaque\""),
        {"", "Hidden/Internal-PrePassCollectShadows", CollectShadowsShaderText()},
        {"", "Hidden/Internal-DeferredShading", DeferredShadingShaderText()},
        {"", "Hidden/Internal-DeferredReflections", DeferredReflectionsShaderText()},
        {"", "Hidden/Internal-PrePassLighting", PrePassLightingShaderText()},
        Source("", "Hidden/Internal-CombineDepthNormals", "",
               Pass("ZTest Always Cull Off ZWrite Off", CombineDepthNormalsProgram())),
        Source("", "Hidden/CubeBlend", "",
               Pass(kCubeFilterState,
                    CubeFilterProgram("uniform lowp samplerCube _TexA;\nuniform lowp samplerCube _TexB;\n"
                                      "uniform highp float _value;\n",
                                      "  kolvi_FragColor = mix(textureLod(_TexA, xlv_TEXCOORD0, _Level),\n"
                                      "                     textureLod(_TexB, xlv_TEXCOORD0, _Level), _value);\n"))),
        Source("", "Hidden/CubeCopy", "",
               Pass(kCubeFilterState,
                    CubeFilterProgram("uniform lowp samplerCube _MainTex;\n",
                                      "  kolvi_FragColor = textureLod(_MainTex, xlv_TEXCOORD0, _Level);\n"))),
        Source("", "Hidden/CubeBlur", "",
               Pass(kCubeFilterState,
                    CubeFilterProgram("uniform lowp samplerCube _MainTex;\nuniform highp float _Texel;\n"
                                      "uniform highp float _Scale;\nuniform highp float _Radius;\n",
                                      CubeBlurBody()))),
        Source("", kVideoYCbCrShaderName,
               "  _YTex (\"Y\", 2D) = \"black\" { }\n  _CbTex (\"Cb\", 2D) = \"gray\" { }\n"
               "  _CrTex (\"Cr\", 2D) = \"gray\" { }\n",
               Pass("ZWrite Off Cull Off", VideoYCbCrProgram())),
        // Appended, so the hidden shaders before it keep their identifiers.
        Source("", kGreyShaderName, uiStencilProperties + "  " + kGrey + " (\"Grey\", Float) = 0\n",
               PassOfPrograms(uiState, ProgramPairWithKeywordVariant(CanvasProgram(false, true), kAlphaClipKeyword,
                                                                     CanvasProgram(true, true))),
               kTransparentTags),
        // The terrain's splat passes; the standard set draws as the diffuse one, as "Standard" does here.
        TerrainFirstPass("Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"),
        TerrainAddPass("Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"),
        TerrainFirstPass("Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass"),
        TerrainAddPass("Hidden/TerrainEngine/Splatmap/Standard-AddPass"),
        Source("", "Hidden/TerrainEngine/Details/BillboardWavingDoublePass", kTerrainDetailProperties,
               Pass("Cull Off", TerrainDetailProgram(true, true))),
        Source("", "Hidden/TerrainEngine/Details/Vertexlit", kTerrainDetailProperties,
               Pass("", TerrainDetailProgram(false, false))),
        Source("", "Hidden/TerrainEngine/Details/WavingDoublePass", kTerrainDetailProperties,
               Pass("Cull Off", TerrainDetailProgram(false, true))),
        Source("", "Hidden/TerrainEngine/BillboardTree", kTextureOnly, Pass("Cull Off", TreeBillboardProgram())),
    };
}
} // namespace

const std::vector<BuiltinShaderSource>& GetBuiltinShaderSources()
{
    static const std::vector<BuiltinShaderSource> sources = MakeBuiltinShaderSources();
    return sources;
}

namespace
{
constexpr int32_t kSpotCookieSide = 32;
} // namespace

void AddDefaultSpotCookie(PlayerDataDescription& description)
{
    const char* const name = "Soft.psd";
    auto configure = [name](Object& object) {
        Texture2D& texture = static_cast<Texture2D&>(object);
        texture.SetName(name);
        texture.InitTexture(kSpotCookieSide, kSpotCookieSide, kTexFormatRGBA32, 0);
        std::vector<ColorRGBA32> pixels;
        const float middle = 0.5f * float(kSpotCookieSide - 1);
        for (int32_t y = 0; y < kSpotCookieSide; ++y)
            for (int32_t x = 0; x < kSpotCookieSide; ++x)
            {
                const float dx = (float(x) - middle) / middle, dy = (float(y) - middle) / middle;
                const float falloff = std::max(0.0f, 1.0f - (dx * dx + dy * dy));
                pixels.emplace_back(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(falloff * falloff * 255.0f));
            }
        texture.SetPixels32(0, pixels.data(), int32_t(pixels.size()));
    };
    description.builtinResources.push_back({"Texture2D", GetListedResourceIdentifier(kClassID_Texture2D, name), configure});
}

namespace
{
constexpr const char* kSpriteShaderName = "Sprites/Default";
constexpr const char* kSpriteMaterialName = "Sprites-Default.mat";
} // namespace

int64_t GetBuiltinShaderIdentifier(const std::string& name)
{
    int64_t nextHiddenIdentifier = kFirstHiddenShaderIdentifier;
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
    {
        const bool listed = !source.resourceName.empty();
        const int64_t identifier = listed ? GetListedResourceIdentifier(kClassID_Shader, source.resourceName)
                                          : nextHiddenIdentifier++;
        if (source.name == name)
            return identifier;
    }
    return -1;
}

std::string AddBuiltinShaderSet(PlayerDataDescription& description)
{
    std::vector<std::pair<int32_t, std::string>> named;
    int64_t nextHiddenIdentifier = kFirstHiddenShaderIdentifier;
    // The sprite shader as its configure step makes it, for the default sprite material after it.
    auto spriteShader = std::make_shared<Shader*>(nullptr);
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
    {
        const bool listed = !source.resourceName.empty();
        const int64_t identifier = listed ? GetListedResourceIdentifier(kClassID_Shader, source.resourceName)
                                          : nextHiddenIdentifier++;
        if (identifier < 0)
            return "shader '" + source.resourceName + "' is not in the built-in resource list";
        PlayerDataObject object;
        std::string error = MakeShaderObject(listed ? source.resourceName : source.name, source.text, identifier, object,
                                             GetBuiltinShaderIdentifier);
        if (!error.empty())
            return error;
        if (source.name == kSpriteShaderName)
            object.AddConfigureStep([spriteShader](Object& shader) { *spriteShader = &static_cast<Shader&>(shader); });
        description.builtinResources.push_back(std::move(object));
        named.emplace_back(description.ReferToObjectInFile(BuiltinResources::kResourcePath, identifier), source.name);
    }
    description.builtinResources.push_back(
        {"Material", GetListedResourceIdentifier(kClassID_Material, kSpriteMaterialName), [spriteShader](Object& object) {
             auto& material = static_cast<Material&>(object);
             material.SetName(kSpriteMaterialName);
             material.SetShader(*spriteShader);
         }});
    // Every built-in shader is found by its name.
    description.GlobalManager(ScriptMapper::kClassName).AddConfigureStep([named](Object& object) {
        auto& mapper = static_cast<ScriptMapper&>(object);
        for (const auto& [placeholder, name] : named)
            mapper.AddShader(PPtr<Shader>(placeholder), name);
    });
    return "";
}
