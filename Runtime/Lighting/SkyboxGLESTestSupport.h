#pragma once
// The skybox fixture of the drawing tests on the OpenGL ES device (Mesa's software rasteriser):
// sky shaders of one constant colour a pass, a six-pass sky of one colour a face, and the
// forward-path camera given its own skybox component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Lighting/Skybox.h"

namespace skyboxtest
{
using glestest::Pixel;

// One constant colour a pass, drawn from inside the sky.
inline std::string ColorPass(const Pixel& color, const char* lightMode = "Always")
{
    const auto channel = [](uint8_t value) { return std::to_string(float(value) / 255.0f); };
    const std::string glsl = std::string("\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n") +
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                             "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(" +
                             channel(color[0]) + ", " + channel(color[1]) + ", " + channel(color[2]) +
                             ", 1.0); }\n#endif\n";
    return std::string("  Pass { Tags { \"LightMode\" = \"") + lightMode + "\" } Cull Off ZWrite Off\n  " +
           ProgramPair(glsl) + "  }\n";
}

inline std::string SkyShaderText(const std::vector<std::string>& passes)
{
    std::string text = "Shader \"Test/Sky\" {\n SubShader {\n";
    for (const std::string& pass : passes)
        text += pass;
    return text + " }\n}\n";
}

// +z, -z, +x, -x, +y, -y.
inline const Pixel kFaceColors[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                              {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}};

class SkyboxGLESTest : public forwardtest::ForwardRenderLoopGLESTest
{
protected:
    Material& NewSixFacedSky()
    {
        std::vector<std::string> passes;
        for (const Pixel& color : kFaceColors)
            passes.push_back(ColorPass(color));
        return *Material::CreateMaterial(CompileShader(SkyShaderText(passes)), 0);
    }
    Skybox& GiveCameraSkybox(Material& material)
    {
        Kolvi::GameObject& holder = m_Camera->GetGameObject();
        Skybox* skybox = holder.QueryComponent<Skybox>();
        if (!skybox)
        {
            std::string error;
            skybox = static_cast<Skybox*>(ProduceAndAttachComponent(holder, Skybox::kClassID, error));
            EXPECT_EQ(error, "");
        }
        skybox->m_CustomSkybox = &material;
        return *skybox;
    }
    Pixel RenderCentre()
    {
        m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
        return At(forwardtest::kTarget / 2, forwardtest::kTarget / 2);
    }
    void LookAlong(float yawRadians)
    {
        m_Camera->GetGameObject().QueryTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), yawRadians));
    }
};

} // namespace skyboxtest
