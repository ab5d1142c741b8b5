#pragma once
// What the forward-path drawing tests and the player's level0 test share: the test Lambert shader
// in ShaderLang with its GLSL (the main light, four vertex lights and the ambient coefficients in
// its base pass, one light in its additive pass) and a unit cube with face normals.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh.h"

// Per-pixel Lambert: the main light and four vertex lights in the base pass, one light a pass added.
inline const char* const kLambertVertex =
    "attribute vec4 _glesVertex;\nattribute vec3 _glesNormal;\nuniform mat4 glstate_matrix_mvp;\n"
    "uniform mat4 _Object2World;\nvarying highp vec3 xlv_NORMAL;\nvarying highp vec3 xlv_WORLD;\n"
    "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n"
    "  xlv_WORLD = (_Object2World * _glesVertex).xyz;\n"
    "  xlv_NORMAL = (_Object2World * vec4(_glesNormal, 0.0)).xyz;\n}\n";

inline std::string LambertBaseProgram()
{
    return std::string("\n#ifdef VERTEX\n") + kLambertVertex +
           "#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform highp vec4 _WorldSpaceLightPos0;\n"
           "uniform lowp vec4 _LightColor0;\nuniform highp vec4 kolvi_4LightPosX0;\nuniform highp vec4 kolvi_4LightPosY0;\n"
           "uniform highp vec4 kolvi_4LightPosZ0;\nuniform highp vec4 kolvi_4LightAtten0;\n"
           "uniform lowp vec4 kolvi_LightColor0;\nuniform lowp vec4 kolvi_LightColor1;\n"
           "uniform lowp vec4 kolvi_LightColor2;\nuniform lowp vec4 kolvi_LightColor3;\n"
           "uniform highp vec4 kolvi_SHAr;\nuniform highp vec4 kolvi_SHAg;\nuniform highp vec4 kolvi_SHAb;\n"
           "varying highp vec3 xlv_NORMAL;\nvarying highp vec3 xlv_WORLD;\n"
           "void main() {\n  highp vec3 n = normalize(xlv_NORMAL);\n"
           "  lowp vec3 light = _LightColor0.rgb * max(0.0, dot(n, normalize(_WorldSpaceLightPos0.xyz)));\n"
           "  light += vec3(dot(kolvi_SHAr, vec4(n, 1.0)), dot(kolvi_SHAg, vec4(n, 1.0)), dot(kolvi_SHAb, vec4(n, 1.0)));\n"
           "  lowp vec4 colours[4];\n  colours[0] = kolvi_LightColor0; colours[1] = kolvi_LightColor1;\n"
           "  colours[2] = kolvi_LightColor2; colours[3] = kolvi_LightColor3;\n"
           "  for (int i = 0; i < 4; ++i) {\n"
           "    highp vec3 d = vec3(kolvi_4LightPosX0[i], kolvi_4LightPosY0[i], kolvi_4LightPosZ0[i]) - xlv_WORLD;\n"
           "    highp float dd = max(dot(d, d), 1e-6);\n"
           "    light += colours[i].rgb * max(0.0, dot(n, d * inversesqrt(dd))) / (1.0 + dd * kolvi_4LightAtten0[i]);\n"
           "  }\n  gl_FragColor = vec4(_Color.rgb * light, _Color.a);\n}\n#endif\n";
}

inline std::string LambertAddProgram()
{
    return std::string("\n#ifdef VERTEX\n") + kLambertVertex +
           "#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform highp vec4 _WorldSpaceLightPos0;\n"
           "uniform lowp vec4 _LightColor0;\nuniform highp vec4 _LightPositionRange;\n"
           "varying highp vec3 xlv_NORMAL;\nvarying highp vec3 xlv_WORLD;\n"
           "void main() {\n  highp vec3 n = normalize(xlv_NORMAL);\n"
           "  highp vec3 d = _WorldSpaceLightPos0.xyz - xlv_WORLD * _WorldSpaceLightPos0.w;\n"
           "  highp float r = length(d) * _LightPositionRange.w * _WorldSpaceLightPos0.w;\n"
           "  highp float atten = clamp(1.0 - r * r, 0.0, 1.0);\n"
           "  gl_FragColor = vec4(_Color.rgb * _LightColor0.rgb * max(0.0, dot(n, normalize(d))) * atten, 0.0);\n"
           "}\n#endif\n";
}

// One GLSL text holding both stages; the fragment block is its empty half.
inline std::string ProgramPair(const std::string& glsl)
{
    return "Program \"vp\" { SubProgram { \"" + glsl + "\" } }\n  Program \"fp\" { SubProgram { \"\" } }\n";
}

// "Test/Lambert": a ForwardBase and a ForwardAdd pass, both sides drawn, tinted by "_Color".
inline std::string LambertShaderText()
{
    return "Shader \"Test/Lambert\" {\n Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
           " SubShader {\n  Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off\n  " +
           ProgramPair(LambertBaseProgram()) +
           "  }\n  Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One ZWrite Off Cull Off\n  " +
           ProgramPair(LambertAddProgram()) + "  }\n }\n}\n";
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
            for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                indices.push_back(base + i);
        }
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetNormals(normals.data(), uint32_t(normals.size()));
    return mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles, 0);
}
