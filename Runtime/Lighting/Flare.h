#pragma once
// Lens flares: the Flare asset (class 121) that says how a flare looks, the LensFlare component
// (class 123) that places one in the scene, and the FlareLayer (class 124) that lets its
// camera show flares. The flare manager keeps and draws them. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"

class Texture;
struct MessageData;

// One image of a flare, drawn on the line from the flare through the screen centre.
struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    // 0 at the flare, 1 at the screen centre, 2 mirrored through it.
    float m_Position = 0.0f;
    // Scaled by the view depth x 0.01 into a half size.
    float m_Size = 0.0f;
    ColorRGBAf m_Color{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_UseLightColor = false;
    bool m_Rotate = false;
    bool m_Zoom = false;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class Flare : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(Flare, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    // Layouts: 0 one large and four small images, 1 one large, two medium and eight small,
    // n + 1 (n >= 1) an n x n grid.
    enum TextureLayout : int32_t
    {
        kLargeAndFourSmall = 0,
        kLargeTwoMediumEightSmall = 1,
    };

    Flare(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // One element (image 0 at the flare, size 0.5, white of alpha 0, light colour, zoom and fade).
    void Reset() override;

    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    bool m_UseFog = true;

protected:
    ~Flare() override = default;
};

class LensFlare : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(LensFlare, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    // Layers 1 and 2: the rays that test a flare pass through them.
    static constexpr uint32_t kDefaultIgnoreLayers = 6;

    LensFlare(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    static void InitializeClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Copies the placement and settings into the flare's slot.
    void UpdateFlare();
    // -1 while the flare has no slot.
    int32_t GetHandle() const { return m_Handle; }

    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 0.0f};
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    BitField m_IgnoreLayers{kDefaultIgnoreLayers};
    bool m_Directional = false;

protected:
    ~LensFlare() override = default;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static void HandleTransformChanged(Object& receiver, int32_t messageID, MessageData& data);

    int32_t m_Handle = -1;
};

class FlareLayer : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(FlareLayer, Behaviour)
public:
    FlareLayer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~FlareLayer() override = default;
    // The camera of the same game object gains its fades, which go with the layer again even
    // when that camera is destroyed first.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    int32_t m_CameraInstanceID = 0;
};
