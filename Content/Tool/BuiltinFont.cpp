/*
 * Describes the default font as three objects of the built-in resources: a glyph texture, a
 * material and the font itself. Each is queued with a configure function that sets its own values;
 * the material and the font also carry a link step that looks up the others by identifier within
 * the same file. Nothing is built when they are queued, as the functions run later.
 * AddBuiltinWidgetResources puts the shader set first, then the spot cookie and this font.
 */
#include "Content/Tool/BuiltinFont.h"

#include "Content/BuiltinShaderSet.h"
#include "Content/PlayerDataFolder.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr const char* kResourceName = "Arial.ttf";
constexpr const char* kShaderResourceName = "Font.shader";
constexpr int32_t kDefaultFontSize = 16;
}  // namespace

void AddBuiltinDefaultFont(PlayerDataDescription& description)
{
    // Font, material and texture share one resource name; only the class ID tells their
    // identifiers apart.
    const int64_t fontID = GetListedResourceIdentifier(kClassID_Font, kResourceName);
    const int64_t materialID = GetListedResourceIdentifier(kClassID_Material, kResourceName);
    const int64_t textureID = GetListedResourceIdentifier(kClassID_Texture2D, kResourceName);
    const int64_t shaderID = GetListedResourceIdentifier(kClassID_Shader, kShaderResourceName);

    PlayerDataObject texture{"Texture2D", textureID,
                             [](Object& object) { ConfigureDefaultFontTexture(static_cast<Texture2D&>(object)); }};
    PlayerDataObject material{"Material", materialID, [](Object& object) { object.SetName("Arial"); }};
    // The glyph texture is the material's main texture, as a text drawn with it samples it.
    material.link = [shaderID, textureID](Object& object, const PlayerDataObjectOfFile& objectOfFile) {
        // The identifiers are captured by value because this step runs after AddBuiltinDefaultFont
        // has returned.
        auto& text = static_cast<Material&>(object);
        text.SetShader(dynamic_cast<Shader*>(objectOfFile(shaderID)));
        text.SetTexture(PropertyNameToId("_MainTex"), objectOfFile(textureID));
    };
    PlayerDataObject font{"Font", fontID,
                          [](Object& object) { ConfigureDefaultFont(static_cast<TextRenderingPrivate::Font&>(object)); }};
    font.link = [materialID, textureID](Object& object, const PlayerDataObjectOfFile& objectOfFile) {
        auto& arial = static_cast<TextRenderingPrivate::Font&>(object);
        // The dynamic_cast leaves the reference null if the identifier finds an object of another
        // class.
        arial.m_DefaultMaterial = PPtr<Material>(dynamic_cast<Material*>(objectOfFile(materialID)));
        arial.m_Texture = PPtr<Texture>(dynamic_cast<Texture*>(objectOfFile(textureID)));
    };
    description.builtinResources.push_back(std::move(texture));
    description.builtinResources.push_back(std::move(material));
    description.builtinResources.push_back(std::move(font));
}

void ConfigureDefaultFont(TextRenderingPrivate::Font& font)
{
    font.SetName("Arial");
    font.m_ConvertCase = TextRenderingPrivate::kDynamicFontConvertCase;
    font.m_FontSize = kDefaultFontSize;
    font.m_FontNames = {"Arial"};
}

void ConfigureDefaultFontTexture(Texture2D& glyphs)
{
    glyphs.SetName("Arial");
    // The font's starting size; the glyph cache clears and grows it.
    glyphs.InitTexture(256, 256, kTexFormatAlpha8, 0);
}

std::string AddBuiltinWidgetResources(PlayerDataDescription& description)
{
    // Declared outside the block so that the shader language is shut down before the result is
    // looked at, on failure as on success. The property names outlive that shutdown, being
    // destroyed at the end of the block.
    std::string error;
    {
        const ScopedPropertyNames names;
        ShaderLang::InitializeShaderLang();
        error = AddBuiltinShaderSet(description);
        ShaderLang::CleanupShaderLang();
    }
    // A shader failure returns before the cookie and the font are queued.
    if (!error.empty())
        return error;
    AddDefaultSpotCookie(description);
    AddBuiltinDefaultFont(description);
    return "";
}
