/*
 * Carries flare settings from serialized objects into the flare manager's slots. A LensFlare takes
 * a slot when it is added to the manager, rewrites it on transform changes and loads, and gives it
 * back on removal; m_Handle is -1 outside that span. A FlareLayer registers its camera's fades in
 * the same way, keyed by instance ID. The manager works on copies, so a LensFlare field set
 * directly shows up after the next UpdateFlare.
 */
#include "Runtime/Lighting/Flare.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/FlareManager.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Textures/Texture.h"

namespace
{
constexpr uint32_t kFlareFieldMetaFlags = 0x800;
}

template <class TransferFunction>
void FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex", kFlareFieldMetaFlags);
    transfer.Transfer(m_Position, "m_Position", kFlareFieldMetaFlags);
    transfer.Transfer(m_Size, "m_Size", kFlareFieldMetaFlags);
    transfer.Transfer(m_Color, "m_Color", kFlareFieldMetaFlags);
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
}

template <class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // RemapTransfer visits just the texture reference, the other transfers visit all the fields. A
    // new PPtr field has to go into both branches, or a remap passes it by.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_FlareTexture, "m_FlareTexture", kFlareFieldMetaFlags);
        return;
    }
    else
    {
        transfer.Transfer(m_FlareTexture, "m_FlareTexture", kFlareFieldMetaFlags);
        transfer.Transfer(m_TextureLayout, "m_TextureLayout", kFlareFieldMetaFlags);
        transfer.Transfer(m_Elements, "m_Elements", kFlareFieldMetaFlags);
        transfer.Transfer(m_UseFog, "m_UseFog");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Flare)

void Flare::Reset()
{
    Super::Reset();
    // An element that already exists survives the resize with its old values, so each of its
    // fields is assigned below instead of relying on the member defaults. The texture reference is
    // left as it is.
    m_Elements.resize(1);
    FlareElement& element = m_Elements[0];
    element.m_ImageIndex = 0;
    element.m_Position = 0.0f;
    element.m_Size = 0.5f;
    element.m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    element.m_UseLightColor = true;
    element.m_Rotate = false;
    element.m_Zoom = true;
    element.m_Fade = true;
    m_UseFog = true;
    m_TextureLayout = 0;
}

void LensFlare::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kOnTransformChanged.parameterType);
}

void LensFlare::HandleTransformChanged(Object& receiver, int32_t, MessageData&)
{
    LensFlare& flare = static_cast<LensFlare&>(receiver);
    // Without a slot there is nothing to rewrite; AddToManager copies the current placement once
    // the flare gets one.
    if (flare.m_Handle != -1)
        flare.UpdateFlare();
}

template <class TransferFunction>
void LensFlare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_Flare, "m_Flare", kFlareFieldMetaFlags);
        return;
    }
    else
    {
        transfer.Transfer(m_Flare, "m_Flare", kFlareFieldMetaFlags);
        transfer.Transfer(m_Color, "m_Color", kFlareFieldMetaFlags);
        transfer.Transfer(m_Brightness, "m_Brightness");
        transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
        transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
        transfer.Transfer(m_Directional, "m_Directional");
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(LensFlare)

void LensFlare::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    m_Brightness = 1.0f;
    m_FadeSpeed = 3.0f;
    m_IgnoreLayers.m_Bits = kDefaultIgnoreLayers;
    m_Directional = false;
}

void LensFlare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!(mode & 0x1) && m_Handle != -1)
        UpdateFlare();
}

void LensFlare::AddToManager()
{
    m_Handle = GetFlareManager().AddFlare();
    UpdateFlare();
}

void LensFlare::RemoveFromManager()
{
    // The slot is given back before the handle is cleared, since the handle is what names it. From
    // then on transform changes and loads leave the manager alone.
    GetFlareManager().DeleteFlare(m_Handle);
    m_Handle = -1;
}

void LensFlare::UpdateFlare()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject)
        return;
    const Transform* transform = gameObject->QueryTransform();
    Vector3f position(0.0f, 0.0f, 0.0f);
    // For a directional flare this holds the world-space forward axis instead of a place. The
    // matrix without scale keeps it at unit length, which the manager relies on when it puts the
    // flare at a fixed distance from the camera.
    if (transform)
        position = m_Directional ? transform->GetLocalToWorldMatrixNoScale().MultiplyVector3(Vector3f(0.0f, 0.0f, 1.0f))
                                 : transform->GetPosition();
    const Flare* asset = m_Flare.Dereference();
    // A missing asset is passed as instance ID 0. The mask keeps the shift within the 32 bits of
    // the word: layer 5 gives 32, and layer 37 would give the same.
    GetFlareManager().UpdateFlare(m_Handle, asset ? asset->GetInstanceID() : 0, position, m_Directional, m_Color,
                                  1u << (gameObject->GetLayer() & 31), m_IgnoreLayers.m_Bits, m_Brightness,
                                  m_FadeSpeed);
}

namespace
{
const Camera* CameraOf(const Kolvi::Component& component)
{
    const Kolvi::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject ? static_cast<const Camera*>(gameObject->QueryComponentExact(Camera::kClassID)) : nullptr;
}
} // namespace

void FlareLayer::AddToManager()
{
    // Without a camera on the game object nothing is registered and the ID stays 0, which
    // RemoveFromManager takes as nothing to remove.
    if (const Camera* camera = CameraOf(*this))
    {
        m_CameraInstanceID = camera->GetInstanceID();
        GetFlareManager().AddCamera(*camera);
    }
}

void FlareLayer::RemoveFromManager()
{
    if (m_CameraInstanceID != 0)
        GetFlareManager().RemoveCamera(m_CameraInstanceID);
    m_CameraInstanceID = 0;
}
