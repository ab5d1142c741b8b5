/*
 * Forwards the engine's text rendering interface to the layout functions and the font, and ties
 * the cached layouts to engine events. Start creates one object without state, publishes it
 * through SetITextRendering, and hooks the frame start, scene loads, the device's destruction and
 * the graphics start; cleanup undoes this. The hooks are free functions, so they work without
 * going through that object.
 */
#include "Runtime/TextRendering/TextRenderingModule.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/TextRendering/Font.h"

namespace TextRenderingPrivate
{
namespace
{
class TextRenderingModule final : public TextRendering::ITextRendering
{
public:
    TextMeshGenerator* GetTextMeshGenerator(const TextMeshRequest& request) override
    {
        return TextRenderingPrivate::GetTextMeshGenerator(request);
    }
    Vector2f GetCursorPosition(const TextMeshGenerator& entry, const Rectf& rect, int32_t index) override
    {
        return TextRenderingPrivate::GetCursorPosition(entry, rect, index);
    }
    int32_t GetCursorIndexAtPosition(const TextMeshGenerator& entry, const Rectf& rect, const Vector2f& point) override
    {
        return TextRenderingPrivate::GetCursorIndexAtPosition(entry, rect, point);
    }
    void ClearTextMeshGenerators() override { TextRenderingPrivate::ClearTextMeshGenerators(); }
    int32_t GetCharacterIndexAtWidth(Font* font, const char16_t* characters, int32_t count, int32_t size,
                                     uint32_t style, float width) override
    {
        // A null font gives 0 and the characters are not looked at.
        return font ? font->GetCharacterIndexAtWidth(characters, count, size, style, width) : 0;
    }
};

TextRenderingModule* g_Module = nullptr;
} // namespace
} // namespace TextRenderingPrivate

void InitializeTextRenderingModule()
{
    using namespace TextRenderingPrivate;
    // A second start keeps the existing object, and the IsRegistered checks below keep a callback
    // from entering its list twice.
    if (!g_Module)
        g_Module = NewWithLabel<TextRenderingModule>(kMemFont, __FILE__, __LINE__);
    SetITextRendering(g_Module);
    GetPlayerLoopHooks().TextRenderingFrameStart = &CollectUnusedTextMeshGenerators;
    // A scene load that replaced the previous scenes leaves no cached layout behind.
    CallbackArray<void()>& afterSceneLoad = GlobalCallbacks::Get().resetAfterSceneLoad;
    if (!afterSceneLoad.IsRegistered(&ClearTextMeshGenerators))
        afterSceneLoad.Register(&ClearTextMeshGenerators);
    // Cached layouts hold device meshes, so they go before the device; font textures are device
    // copies, made again for a new device.
    CallbackArray<void()>& beforeDeviceDestroy = GlobalCallbacks::Get().beforeGfxDeviceDestroy;
    if (!beforeDeviceDestroy.IsRegistered(&ClearTextMeshGenerators))
        beforeDeviceDestroy.Register(&ClearTextMeshGenerators);
    CallbackArray<void()>& afterGraphics = GlobalCallbacks::Get().afterGraphicsInitialized;
    if (!afterGraphics.IsRegistered(&ResetAllFontTextures))
        afterGraphics.Register(&ResetAllFontTextures);
}

void CleanupTextRenderingModule()
{
    using namespace TextRenderingPrivate;
    GetPlayerLoopHooks().TextRenderingFrameStart = nullptr;
    GlobalCallbacks::Get().resetAfterSceneLoad.Unregister(&ClearTextMeshGenerators);
    GlobalCallbacks::Get().beforeGfxDeviceDestroy.Unregister(&ClearTextMeshGenerators);
    GlobalCallbacks::Get().afterGraphicsInitialized.Unregister(&ResetAllFontTextures);
    // The interface is withdrawn before its object is deleted, so the published pointer does not
    // outlive it.
    SetITextRendering(nullptr);
    DeleteWithLabel(g_Module, kMemFont);
    // Lets a later start allocate again; otherwise the check there would publish the deleted
    // object.
    g_Module = nullptr;
    // The callbacks that would empty the cache are already unregistered, so the remaining layouts
    // are dropped here.
    ClearTextMeshGenerators();
}
