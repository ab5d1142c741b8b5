#pragma once
// What the forward-path drawing tests and the player's level0 test share: the test Lambert shader
// in ShaderLang with its GLSL (the main light, four vertex lights and the ambient coefficients in
// its base pass, one light in its additive pass) and a unit cube with face normals.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Meshes/Mesh.h"

// Per-pixel Lambert: the main light and four vertex lights in the base pass, one light a pass added.
inline const char* const kLambertVertex =
    "attribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\nuniform mat4 glstate_matrix_mvp;\n"
    "uniform mat4 _Object2World;\nvarying highp vec3 xlv_NORMAL;\nvarying highp vec3 xlv_WORLD;\n"
    "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "  xlv_WORLD = (_Object2World * _glesVertex).xyz;\n"
    "  xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;\n}\n";

// The shadow variants put their declarations first and scale the main light by their term.
inline std::string LambertBaseProgram(const std::string& vertex = kLambertVertex,
                                      const std::string& shadowDeclarations = "",
                                      const std::string& mainLightShadow = "1.0")
{
    return std::string("\n#ifdef VERTEX\n") + vertex + "#endif\n#ifdef FRAGMENT\n" + shadowDeclarations +
           "uniform lowp vec4 _Color;\nuniform highp vec4 _WorldSpaceLightPos0;\n"
           "uniform lowp vec4 _LightColor0;\nuniform highp vec4 kolvi_4LightPosX0;\nuniform highp vec4 kolvi_4LightPosY0;\n"
           "uniform highp vec4 kolvi_4LightPosZ0;\nuniform highp vec4 kolvi_4LightAtten0;\n"
           "uniform lowp vec4 kolvi_LightColor0;\nuniform lowp vec4 kolvi_LightColor1;\n"
           "uniform lowp vec4 kolvi_LightColor2;\nuniform lowp vec4 kolvi_LightColor3;\n"
           "uniform highp vec4 kolvi_SHAr;\nuniform highp vec4 kolvi_SHAg;\nuniform highp vec4 kolvi_SHAb;\n"
           "varying highp vec3 xlv_NORMAL;\nvarying highp vec3 xlv_WORLD;\n"
           "void main() {\n  highp vec3 n = normalize(xlv_NORMAL);\n"
           "  lowp vec3 light = _LightColor0.rgb * max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz))) * (" +
           mainLightShadow + ");\n"
           "  light += vec3(dot(kolvi_SHAr, vec4(n, 1.0)), dot(kolvi_SHAg, vec4(n, 1.0)), dot(kolvi_SHAb, vec4(n, 1.0)));\n"
           "  lowp vec4 colours[4];\n  colours[0] = kolvi_LightColor0; colours[1] = kolvi_LightColor1;\n"
           "  colours[2] = kolvi_LightColor2; colours[3] = kolvi_LightColor3;\n"
           "  for (int i = 0; i < 4; ++i) {\n"
           "    highp vec3 d = vec3(kolvi_4LightPosX0[i], kolvi_4LightPosY0[i], kolvi_4LightPosZ0[i]) - xlv_WORLD;\n"
           "    highp float dd = max(dot(d, d), 1e-6);\n"
           "    light += colours[i].rgb * max(0.0, dot(n, d * inversesqrt(dd))) / (1.0 + dd * kolvi_4LightAtten0[i]);\n"
           "  }\n  gl_FragColor = vec4(_Color.rgb * light, _Color.a);\n}\n#endif\n";
}

inline std::string LambertAddProgram(const std::string& shadowDeclarations = "", const std::string& shadow = "1.0")
{
    return std::string("\n#ifdef VERTEX\n") + kLambertVertex + "#endif\n#ifdef FRAGMENT\n" + shadowDeclarations +
           "uniform lowp vec4 _Color;\nuniform highp vec4 _WorldSpaceLightPos0;\n"
           "uniform lowp vec4 _LightColor0;\nuniform highp vec4 _LightPositionRange;\n"
           "varying highp vec3 xlv_NORMAL;\nvarying highp vec3 xlv_WORLD;\n"
           "void main() {\n  highp vec3 n = normalize(xlv_NORMAL);\n"
           "  highp vec3 d = _WorldSpaceLightPos0.xyz - xlv_WORLD * _WorldSpaceLightPos0.w;\n"
           "  highp float r = length(d) * _LightPositionRange.w * _WorldSpaceLightPos0.w;\n"
           "  highp float atten = clamp(1.0 - r * r, 0.0, 1.0) * (" + shadow + ");\n"
           "  gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * max(0.0, dot(n, normalize(d))) * atten, 0.0);\n"
           "}\n#endif\n";
}

// The plain program and its "KOLVI_HDR_ON" variant.
inline std::string ProgramPairWithHDRVariant(const std::string& ldr, const std::string& hdr)
{
    return "Program \"vp\" { SubProgram { \"" + ldr + "\" } SubProgram { \"" + hdr +
           "\" Keywords { \"KOLVI_HDR_ON\" } } }\n  Program \"fp\" { SubProgram { \"\" } "
           "SubProgram { \"\" Keywords { \"KOLVI_HDR_ON\" } } }\n";
}

// One GLSL text holding both stages; the fragment block is its empty half.
inline std::string ProgramPair(const std::string& glsl)
{
    return "Program \"vp\" { SubProgram { \"" + glsl + "\" } }\n  Program \"fp\" { SubProgram { \"\" } }\n";
}

// "Test/Invert": one minus the source's colour, its alpha kept.
inline std::string InvertShaderText()
{
    return "Shader \"Test/Invert\" {\n Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
           " SubShader {\n  Pass { ZTest Always Cull Off ZWrite Off\n  " +
           ProgramPair("\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
                       "uniform mat4 glstate_matrix_mvp;\nvarying highp vec2 xlv_TEXCOORD0;\n"
                       "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                       "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n}\n#endif\n"
                       "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying highp vec2 xlv_TEXCOORD0;\n"
                       "void main() {\n  lowp vec4 texel = texture2D(_MainTex, xlv_TEXCOORD0);\n"
                       "  gl_FragColor = vec4(1.0 - texel.rgb, texel.a);\n}\n#endif\n") +
           "  }\n }\n}\n";
}

// "Test/Lambert": a ForwardBase and a ForwardAdd pass, both sides drawn, tinted by "_Color".
// Vertex and fragment programs of the given (GLSL, keywords) variants; empty keywords mark the
// variant without any.
inline std::string ProgramVariants(const std::vector<std::pair<std::string, std::string>>& variants)
{
    std::string vertex, fragment;
    for (const auto& [glsl, keywords] : variants)
    {
        const std::string tail = keywords.empty() ? "" : " Keywords { " + keywords + " }";
        vertex += " SubProgram { \"" + glsl + "\"" + tail + " }";
        fragment += " SubProgram { \"\"" + tail + " }";
    }
    return "Program \"vp\" {" + vertex + " }\n  Program \"fp\" {" + fragment + " }\n";
}

inline std::string LambertShaderText()
{
    return "Shader \"Test/Lambert\" {\n Properties { _Color (\"Color\", Color) = (1, 1, 1, 1)\n"
           "  _SpecColor (\"Specular\", Color) = (0, 0, 0, 0) }\n"
           " SubShader {\n  Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off\n  " +
           ProgramPair(LambertBaseProgram()) +
           "  }\n  Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off Cull Off\n  " +
           ProgramPair(LambertAddProgram()) + "  }\n }\n}\n";
}

// The Lambert G-buffer pass in GLSL ES 3.00: albedo to target 0, nothing specular in 1, the
// normal in 2 and the ambient term in 3, additive for HDR, else as exp2(-light) for the LDR
// buffer that the lights multiply.
inline std::string LambertGBufferProgram(bool hdr)
{
    return std::string(
               "\n#ifdef VERTEX\n#version 300 es\nin vec4 _glesVertex;\nin vec3 _glesNormal;\n"
               "uniform mat4 glstate_matrix_mvp;\nuniform mat4 _Object2World;\nout highp vec3 xlv_NORMAL;\n"
               "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
               "  xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;\n}\n#endif\n"
               "#ifdef FRAGMENT\n#version 300 es\nlayout(location = 0) out lowp vec4 gbuffer0;\n"
               "layout(location = 1) out lowp vec4 gbuffer1;\nlayout(location = 2) out highp vec4 gbuffer2;\n"
               "layout(location = 3) out highp vec4 gbuffer3;\nuniform lowp vec4 _Color;\nuniform lowp vec4 _SpecColor;\n"
               "uniform highp vec4 kolvi_SHAr;\nuniform highp vec4 kolvi_SHAg;\nuniform highp vec4 kolvi_SHAb;\n"
               "in highp vec3 xlv_NORMAL;\n"
               "void main() {\n  highp vec3 n = normalize(xlv_NORMAL);\n  highp vec4 n1 = vec4(n, 1.0);\n"
               "  highp vec3 ambient = _Color.rgb * vec3(dot(kolvi_SHAr, n1), dot(kolvi_SHAg, n1), dot(kolvi_SHAb, n1));\n"
               "  gbuffer0 = vec4(_Color.rgb, 1.0);\n  gbuffer1 = _SpecColor;\n  gbuffer2 = vec4(n * 0.5 + 0.5, 1.0);\n") +
           (hdr ? "  gbuffer3 = vec4(ambient, 0.0);\n" : "  gbuffer3 = vec4(exp2(-ambient), 1.0);\n") + "}\n#endif\n";
}

// The pre-pass base pass: the world normal, for the light pass to read.
inline std::string LambertPrepassBaseProgram()
{
    return "\n#ifdef VERTEX\n#version 300 es\nin vec4 _glesVertex;\nin vec3 _glesNormal;\n"
           "uniform mat4 glstate_matrix_mvp;\nuniform mat4 _Object2World;\nout highp vec3 xlv_NORMAL;\n"
           "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
           "  xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;\n}\n#endif\n"
           "#ifdef FRAGMENT\n#version 300 es\nout highp vec4 kolvi_FragColor;\nin highp vec3 xlv_NORMAL;\n"
           "void main() { kolvi_FragColor = vec4(normalize(xlv_NORMAL) * 0.5 + 0.5, 0.0); }\n#endif\n";
}

// The pre-pass final pass: the colour times the accumulated light (decoded from the LDR buffer's
// exp2(-light)) plus the ambient probe's light.
inline std::string LambertPrepassFinalProgram(bool hdr)
{
    return std::string(
               "\n#ifdef VERTEX\n#version 300 es\nin vec4 _glesVertex;\nin vec3 _glesNormal;\n"
               "uniform mat4 glstate_matrix_mvp;\nuniform mat4 _Object2World;\nout highp vec3 xlv_NORMAL;\n"
               "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
               "  xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;\n}\n#endif\n"
               "#ifdef FRAGMENT\n#version 300 es\nout lowp vec4 kolvi_FragColor;\nuniform lowp vec4 _Color;\n"
               "uniform highp sampler2D _LightBuffer;\nuniform highp vec4 _ScreenParams;\n"
               "uniform highp vec4 kolvi_SHAr;\nuniform highp vec4 kolvi_SHAg;\nuniform highp vec4 kolvi_SHAb;\n"
               "in highp vec3 xlv_NORMAL;\n"
               "void main() {\n  highp vec4 n1 = vec4(normalize(xlv_NORMAL), 1.0);\n"
               "  highp vec3 ambient = vec3(dot(kolvi_SHAr, n1), dot(kolvi_SHAg, n1), dot(kolvi_SHAb, n1));\n"
               "  highp vec3 stored = texture(_LightBuffer, gl_FragCoord.xy / _ScreenParams.xy).rgb;\n") +
           (hdr ? "  highp vec3 light = stored;\n" : "  highp vec3 light = -log2(max(stored, vec3(1e-5)));\n") +
           "  kolvi_FragColor = vec4(_Color.rgb * (light + ambient), 1.0);\n}\n#endif\n";
}

inline std::string LambertCasterProgram(bool cube);
// The caster's plain and point-light cube ("SHADOWS_CUBE") variants.
inline std::string LambertCasterPrograms()
{
    return ProgramVariants({{LambertCasterProgram(false), ""}, {LambertCasterProgram(true), "\"SHADOWS_CUBE\""}});
}

// "Test/DeferredLambert": the Lambert forward passes, the pre-pass base and final passes, a
// "Deferred" G-buffer pass, whose G-buffer 1 holds "_SpecColor" (none by default), the colour
// reflections are scaled by, and a shadow caster.
inline std::string DeferredLambertShaderText()
{
    const std::string gbuffer = ProgramPairWithHDRVariant(LambertGBufferProgram(false), LambertGBufferProgram(true));
    return "Shader \"Test/DeferredLambert\" {\n Properties { _Color (\"Color\", Color) = (1, 1, 1, 1)\n"
           "  _SpecColor (\"Specular\", Color) = (0, 0, 0, 0) }\n"
           " SubShader {\n  Tags { \"RenderType\" = \"Opaque\" }\n  Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off\n  " +
           ProgramPair(LambertBaseProgram()) +
           "  }\n  Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off Cull Off\n  " +
           ProgramPair(LambertAddProgram()) + "  }\n  Pass { Tags { \"LightMode\" = \"Deferred\" } Cull Off\n  " +
           gbuffer + "  }\n  Pass { Tags { \"LightMode\" = \"PrePassBase\" } Cull Off\n  " +
           ProgramPair(LambertPrepassBaseProgram()) +
           "  }\n  Pass { Tags { \"LightMode\" = \"PrePassFinal\" } Cull Off\n  " +
           ProgramPairWithHDRVariant(LambertPrepassFinalProgram(false), LambertPrepassFinalProgram(true)) +
           "  }\n  Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Cull Off\n  " +
           LambertCasterPrograms() + "  }\n }\n}\n";
}

// The shadow caster: depth pushed back by the light's depth bias (a hundredth of it for the
// perspective maps of local lights, whose y is 0, as their depth crowds towards 1); for a point light's cube
// ("SHADOWS_CUBE") the distance over the range, packed into 8-bit RGBA.
inline std::string LambertCasterProgram(bool cube)
{
    return std::string("\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                       "uniform mat4 _Object2World;\nuniform highp vec4 kolvi_LightShadowBias;\n"
                       "varying highp vec3 xlv_WORLD;\n"
                       "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
                       "  xlv_WORLD = (_Object2World * _glesVertex).xyz;\n"
                       "  highp float bias = clamp(kolvi_LightShadowBias.x, 0.0, 1.0);\n"
                       "  gl_Position.z += (kolvi_LightShadowBias.y > 0.5 ? bias : bias * 0.01) * gl_Position.w;\n}\n#endif\n"
                       "#ifdef FRAGMENT\nuniform highp vec4 _LightPositionRange;\nvarying highp vec3 xlv_WORLD;\n") +
           (cube ? "void main() {\n"
                   "  highp float d = min(length(xlv_WORLD - _LightPositionRange.xyz) * _LightPositionRange.w, 0.999);\n"
                   "  highp vec4 bits = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);\n"
                   "  gl_FragColor = bits - bits.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);\n}\n"
                 : "void main() { gl_FragColor = vec4(1.0); }\n") +
           "#endif\n";
}

// The distance a point light's cube keeps towards the fragment, unpacked.
inline const char* const kUnpackCubeDistance =
    "dot(textureCube(_ShadowMapTexture, xlv_WORLD - _LightPositionRange.xyz), "
    "vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0))";

// The base pass's vertex stage for the screen-space mask: the clip position as well.
inline const char* const kLambertScreenVertex =
    "attribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\nuniform mat4 glstate_matrix_mvp;\n"
    "uniform mat4 _Object2World;\nvarying highp vec3 xlv_NORMAL;\nvarying highp vec3 xlv_WORLD;\n"
    "varying highp vec4 xlv_SCREEN;\n"
    "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n  xlv_SCREEN = gl_Position;\n"
    "  xlv_WORLD = (_Object2World * _glesVertex).xyz;\n"
    "  xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;\n}\n";

// A GLSL ES 1.00 program of both stages in GLSL ES 3.00, which comparison samplers need.
inline std::string AsGLSL300(const std::string& program)
{
    auto replaceAll = [](std::string text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const size_t split = program.find("#ifdef FRAGMENT\n");
    std::string vertex = program.substr(0, split);
    std::string fragment = program.substr(split);
    vertex = replaceAll(vertex, "#ifdef VERTEX\n", "#ifdef VERTEX\n#version 300 es\n");
    vertex = replaceAll(replaceAll(vertex, "attribute ", "in "), "varying ", "out ");
    fragment = replaceAll(fragment, "#ifdef FRAGMENT\n", "#ifdef FRAGMENT\n#version 300 es\nout lowp vec4 kolvi_FragColor;\n");
    fragment = replaceAll(replaceAll(fragment, "varying ", "in "), "gl_FragColor", "kolvi_FragColor");
    return vertex + replaceAll(fragment, "texture2D(", "texture(");
}

// "Test/ShadowedLambert": the Lambert passes, the base pass with variants that sample the main
// light's shadow map ("SHADOWS_DEPTH") or its screen-space mask ("SHADOWS_SCREEN"), the additive
// pass with variants for a spot light's map ("SHADOWS_DEPTH") and a point light's cube
// ("SHADOWS_CUBE"), and a shadow-caster pass.
inline std::string ShadowedLambertShaderText()
{
    const std::string depth = AsGLSL300(LambertBaseProgram(
        kLambertVertex,
        "uniform highp mat4 _World2Shadow;\nuniform lowp sampler2DShadow _ShadowMapTexture;\n"
        "uniform highp vec4 _LightShadowData;\n",
        "_LightShadowData.x + texture(_ShadowMapTexture, (_World2Shadow * vec4(xlv_WORLD, 1.0)).xyz) * "
        "(1.0 - _LightShadowData.x)"));
    const std::string screen = LambertBaseProgram(
        kLambertScreenVertex,
        "uniform lowp sampler2D _ShadowMapTexture;\nvarying highp vec4 xlv_SCREEN;\n",
        "texture2D(_ShadowMapTexture, xlv_SCREEN.xy / xlv_SCREEN.w * 0.5 + 0.5).x");
    const std::string base = ProgramVariants({{LambertBaseProgram(), ""},
                                       {depth, "\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\""},
                                       {screen, "\"SHADOWS_SCREEN\""}});
    const std::string spotShadow = AsGLSL300(LambertAddProgram(
        "uniform highp mat4 _World2Shadow;\nuniform lowp sampler2DShadow _ShadowMapTexture;\n"
        "uniform highp vec4 _LightShadowData;\n",
        "_LightShadowData.x + textureProj(_ShadowMapTexture, _World2Shadow * vec4(xlv_WORLD, 1.0)) * "
        "(1.0 - _LightShadowData.x)"));
    const std::string pointShadow = LambertAddProgram(
        "uniform lowp samplerCube _ShadowMapTexture;\nuniform highp vec4 _LightShadowData;\n",
        std::string(kUnpackCubeDistance) +
            " < 0.97 * length(xlv_WORLD - _LightPositionRange.xyz) * _LightPositionRange.w ? _LightShadowData.x : 1.0");
    const std::string add = ProgramVariants({{LambertAddProgram(), ""},
                                      {spotShadow, "\"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\""},
                                      {pointShadow, "\"SHADOWS_CUBE\""}});
    return "Shader \"Test/ShadowedLambert\" {\n Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
           " SubShader {\n  Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off\n  " +
           base + "  }\n  Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off Cull Off\n  " + add +
           "  }\n  Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Cull Off\n  " + LambertCasterPrograms() + "  }\n }\n}\n";
}

// The faces of a unit cube around the origin, each with its normal; false when the indices are refused.
inline bool FillUnitCube(Mesh& mesh)
{
    std::vector<Vector3f> positions, normals;
    std::vector<uint32_t> indices;
    const Vector3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int32_t axis = 0; axis < 3; ++axis)
        for (const float sign : {-1.0f, 1.0f})
        {
            const Vector3f n = axes[axis] * sign;
            const Vector3f u = axes[(axis + 1) % 3] * 0.5f;
            const Vector3f v = axes[(axis + 2) % 3] * 0.5f;
            const uint32_t base = uint32_t(positions.size());
            for (const Vector3f& corner : {n * 0.5f - u - v, n * 0.5f + u - v, n * 0.5f + u + v, n * 0.5f - u + v})
            {
                positions.push_back(corner);
                normals.push_back(n);
            }
            // Wound the same way seen from outside on every face (u x v is +n), so back faces cull.
            static const uint32_t kOutward[2][6] = {{0u, 2u, 1u, 0u, 3u, 2u}, {0u, 1u, 2u, 0u, 2u, 3u}};
            for (const uint32_t i : kOutward[sign > 0.0f ? 1 : 0])
                indices.push_back(base + i);
        }
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    return mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0);
}
