/*
 * Keeps a light's settings, its halo and its lens flare in step. A typical change takes one path:
 * UnshareLightData gives the light a private record, the value is written, and Precalc derives the
 * dependent values and then updates the halo and flare through their handles. Joining the manager
 * and moving the transform also copy the transform into the record first; leaving the manager
 * gives both handles back. Loading and saving share one Transfer template, which also upgrades
 * older stored versions. The lighting classes are entered in the class registry at the end.
 */
#include "Runtime/Lighting/Light.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Lighting/Flare.h"
#include "Runtime/Lighting/FlareManager.h"
#include "Runtime/Lighting/HaloManager.h"
#include "Runtime/Lighting/LightAnimationBinding.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightProbeGroup.h"
#include "Runtime/Lighting/Projector.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"
#include "Runtime/Textures/Texture.h"

namespace
{
constexpr uint32_t kEditorValueMetaFlags = 2048;
constexpr uint32_t kBakedFlagMetaFlags = 0x800001;
// Versions up to this one stored no cookie size.
constexpr int32_t kLastVersionWithoutCookieSize = 2;
// Versions up to this one stored half the intensity, in gamma space.
constexpr int32_t kLastVersionWithHalfIntensity = 5;

// An identifier that resolves to nothing, or to an object of another class, counts as no flare,
// and SetupFlare then drops the slot.
bool ResolvesToFlare(int32_t instanceID)
{
    const Object* object = PPtr<Object>(instanceID).Dereference();
    return object && IsDerivedFrom(object->GetClassID(), kClassID_Flare);
}
} // namespace

Light::Light(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_Data(KV_NEW(SharedLightData, kMemRenderer))
{
}

Light::~Light()
{
    // Cleanup releases the record and clears the pointer, so the record is released here only when
    // Cleanup has not run.
    if (m_Data)
        m_Data->ReleaseReference();
}

void Light::InitializeClass()
{
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_IndirectIntensity", "m_BounceIntensity");
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kOnTransformChanged.parameterType);
    CreateLightPropertyBinding();
}

void Light::CleanupClass()
{
    DestroyLightPropertyBinding();
}

void Light::HandleTransformChanged(Object& receiver, int32_t, MessageData&)
{
    Light& light = static_cast<Light&>(receiver);
    // A light outside the manager can ignore the move, because AddToManager copies the transform
    // when the light joins.
    if (!light.IsAddedToManager())
        return;
    // CopyTransform writes straight into the record, so the record must be private first. Precalc
    // comes last because the halo and flare take their position from the copied matrix.
    light.UnshareLightData();
    light.CopyTransform();
    light.Precalc();
}

template <class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    constexpr bool kRemap = std::is_same_v<TransferFunction, RemapTransfer>;
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
    if constexpr (kRemap)
    {
        // Of the light's own fields, remapping visits just these two references. It works on local
        // copies, so an unchanged pair leaves a shared record alone.
        PPtr<Texture> cookie(m_Data->m_Cookie);
        PPtr<Flare> flare(m_Data->m_Flare);
        transfer.Transfer(cookie, "m_Cookie");
        transfer.Transfer(flare, "m_Flare");
        // A render job may hold the record: only a changed reference makes it private.
        if (cookie.GetInstanceID() != m_Data->m_Cookie || flare.GetInstanceID() != m_Data->m_Flare)
        {
            UnshareLightData();
            m_Data->m_Cookie = cookie.GetInstanceID();
            m_Data->m_Flare = flare.GetInstanceID();
        }
        return;
    }
    else
    {
        // Reading writes into the record, so it must be private; writing out can use a shared one.
        // The reference below is taken afterwards because unsharing may replace m_Data.
        if constexpr (TransferFunction::kIsReading)
            UnshareLightData();
        SharedLightData& data = *m_Data;
        transfer.Transfer(data.m_Type, "m_Type", kEditorValueMetaFlags);
        transfer.Transfer(data.m_Color, "m_Color", kEditorValueMetaFlags);
        transfer.Transfer(data.m_Intensity, "m_Intensity");
        transfer.Transfer(data.m_Range, "m_Range", kEditorValueMetaFlags);
        transfer.Transfer(data.m_SpotAngle, "m_SpotAngle", kEditorValueMetaFlags);
        // The checked reader alone asks for the stored version; the other transfers use the
        // current layout. Without a stored size the cookie size comes from the spot angle, which
        // must already have been read: 30 gives 60.
        bool storesCookieSize = true;
        if constexpr (kChecked)
            storesCookieSize = !transfer.IsVersionAtMost(kLastVersionWithoutCookieSize);
        if (storesCookieSize)
            transfer.Transfer(data.m_CookieSize, "m_CookieSize");
        else
            data.m_CookieSize = 2.0f * data.m_SpotAngle;
        transfer.Transfer(data.m_Shadows, "m_Shadows");
        // The record holds the cookie and flare as instance identifiers and the mask as plain
        // bits. Wrappers carry them through the transfer, and after a read their results are
        // copied back below.
        PPtr<Texture> cookie(data.m_Cookie);
        transfer.Transfer(cookie, "m_Cookie");
        transfer.Transfer(data.m_DrawHalo, "m_DrawHalo", kEditorValueMetaFlags);
        transfer.Transfer(data.m_ActuallyLightmapped, "m_ActuallyLightmapped", kBakedFlagMetaFlags);
        // Pads after the two flags, so that the flare reference starts at an aligned offset.
        transfer.Align();
        PPtr<Flare> flare(data.m_Flare);
        transfer.Transfer(flare, "m_Flare");
        transfer.Transfer(data.m_RenderMode, "m_RenderMode");
        BitField cullingMask{data.m_CullingMask};
        transfer.Transfer(cullingMask, "m_CullingMask");
        transfer.Transfer(data.m_Lightmapping, "m_Lightmapping");
        // This value lives in the light and not in the record, so lights that share a record can
        // still differ in it.
        transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");
        if constexpr (TransferFunction::kIsReading)
        {
            data.m_Cookie = cookie.GetInstanceID();
            data.m_Flare = flare.GetInstanceID();
            data.m_CullingMask = cullingMask.m_Bits;
        }
        if constexpr (kChecked)
        {
            // Doubling comes before the conversion, and the order matters because the curve is not
            // linear: a stored 0.25 first becomes 0.5, and that is what gets converted.
            if (transfer.IsVersionAtMost(kLastVersionWithHalfIntensity))
            {
                data.m_Intensity *= 2.0f;
                if (GetActiveColorSpace() == 1)
                    data.m_Intensity = LinearToGammaSpace(data.m_Intensity);
            }
        }
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Light)

template <class TransferFunction>
void ShadowSettings::Transfer(TransferFunction& transfer)
{
    // These fields are nested in the light's m_Shadows, which gives paths such as
    // m_Shadows.m_Bias. The animation binding lists strength, bias and normal bias by those paths,
    // so a name changed here has to change there too.
    transfer.Transfer(m_Type, "m_Type", kEditorValueMetaFlags);
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_NormalBias, "m_NormalBias");
    transfer.Transfer(m_NearPlane, "m_NearPlane");
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UnshareLightData();
    // Written after unsharing; otherwise another light that shares the record would see this light
    // as its owner.
    m_Data->m_OwnerInstanceID = GetInstanceID();
    // When the transform is not copied the record keeps the matrix it had. Precalc runs either
    // way.
    if (!(mode & 0x1) && IsEnabledOnActiveGameObject())
        CopyTransform();
    Precalc();
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    UnshareLightData();
    m_Data->Validate();
}

void Light::Reset()
{
    Super::Reset();
    UnshareLightData();
    m_Data->Reset();
    m_BounceIntensity = 1.0f;
}

void Light::Cleanup()
{
    Super::Cleanup();
    if (m_Data)
        m_Data->ReleaseReference();
    // Cleared so that the destructor does not release the record a second time. Other methods use
    // m_Data without a check and must not run after this.
    m_Data = nullptr;
}

void Light::AddToManager()
{
    UnshareLightData();
    // The transform is copied before the manager gets the light and before the halo and flare are
    // set up, since both take their placement from the record.
    CopyTransform();
    if (LightManager* manager = GetLightManagerPtr())
        manager->AddLight(*this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (LightManager* manager = GetLightManagerPtr())
        manager->RemoveLight(*this);
    // Both handles go back whatever the halo and flare settings now say. The halo manager may
    // already be gone; the handle is cleared even so, and a later SetupHalo asks for a new record
    // instead of using a stale number.
    if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManager())
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        GetFlareManager().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

bool Light::IsEnabledOnActiveGameObject() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    return GetEnabled() && gameObject && gameObject->IsActive();
}

uint32_t Light::GetLayerMask() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    // The mask with 31 keeps the shift within 32 bits. Layer 4 gives 16; without a game object,
    // layer 0 gives 1.
    return 1u << ((gameObject ? gameObject->GetLayer() : 0) & 31);
}

// Writes without unsharing, so callers must do that first. Without a game object or transform the
// stored matrix stays as it is.
void Light::CopyTransform()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr)
        m_Data->SetTransform(*transform);
}

void Light::UnshareLightData()
{
    // Noted even when the record is already private, because callers unshare just before a write
    // that may alter the picture.
    NotePictureChange();
    if (m_Data->GetRefCount() == 1)
        return;
    // The copy is made before the release: another holder may let go at the same time, and this
    // release could then be the last one and free the source. References into the old record must
    // not be used after this.
    SharedLightData* own = KV_NEW(SharedLightData, GetMemoryLabel(), *m_Data);
    m_Data->ReleaseReference();
    m_Data = own;
}

void Light::ShareLightData(Light& other)
{
    if (other.m_Data == m_Data)
        return;
    // Only the record changes hands here. This light's halo and flare stay as they were until the
    // next Precalc or setup call.
    other.m_Data->Retain();
    m_Data->ReleaseReference();
    m_Data = other.m_Data;
}

void Light::Precalc()
{
    // Setters have unshared already, so for them this finds a count of 1 and makes no second copy.
    UnshareLightData();
    m_Data->Precalc();
    SetupHalo();
    SetupFlare();
}

void Light::SetupHalo()
{
    HaloManager* halos = GetHaloManager();
    if (m_Data->m_DrawHalo && halos && IsEnabledOnActiveGameObject())
    {
        const RenderSettings* settings = GetRenderSettings();
        // The strength is used twice: converted to gamma space in the colour, and unconverted in
        // the size, where 0.5 with a range of 10 gives 5.
        const float strength = settings ? settings->m_HaloStrength : RenderSettings::kDefaultHaloStrength;
        // An existing record is reused, so repeated calls update one halo. A handle that is still
        // 0 afterwards means there is no record to update.
        if (m_HaloHandle == 0)
            m_HaloHandle = halos->AddHalo();
        if (m_HaloHandle == 0)
            return;
        // Alpha is scaled along with the colour here, unlike in GetFinalColor.
        const float scale = m_Data->m_Intensity * LinearToGammaSpace(strength);
        const ColorRGBAf& color = m_Data->m_Color;
        const ColorRGBAf haloColor(color.r * scale, color.g * scale, color.b * scale, color.a * scale);
        halos->UpdateHalo(m_HaloHandle, m_Data->m_LocalToWorld.GetPosition(), ToColor32(haloColor),
                          GetLayerMask(), strength * m_Data->m_Range);
    }
    else if (m_HaloHandle != 0)
    {
        if (halos)
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

void Light::SetupFlare()
{
    if (ResolvesToFlare(m_Data->m_Flare) && IsEnabledOnActiveGameObject())
    {
        // A directional light has no meaningful position, so its flare gets the light's z axis
        // instead, and the flag tells the flare manager which of the two it received.
        const bool directional = m_Data->m_Type == kLightDirectional;
        const Vector3f position =
            directional ? m_Data->m_LocalToWorld.GetAxisZ() : m_Data->m_LocalToWorld.GetPosition();
        FlareManager& flares = GetFlareManager();
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        const RenderSettings* settings = GetRenderSettings();
        flares.UpdateFlare(m_FlareHandle, m_Data->m_Flare, position, directional, GetFinalColor(), GetLayerMask(),
                           kFlareIgnoreLayers,
                           settings ? settings->m_FlareStrength : RenderSettings::kDefaultFlareStrength,
                           settings ? settings->m_FlareFadeSpeed : RenderSettings::kDefaultFlareFadeSpeed);
    }
    else if (m_FlareHandle != -1)
    {
        GetFlareManager().DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

ColorRGBAf Light::GetFinalColor() const
{
    const ColorRGBAf& color = m_Data->m_Color;
    const float intensity = m_Data->m_Intensity;
    // Nothing is clamped: (0.5, 0.25, 1, 0.5) at intensity 2 gives (1, 0.5, 2, 0.5).
    return ColorRGBAf(color.r * intensity, color.g * intensity, color.b * intensity, color.a);
}

void Light::SetColor(const ColorRGBAf& color)
{
    UnshareLightData();
    m_Data->m_Color = color;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    UnshareLightData();
    // 10 is stored as 8 and -1 as 0.
    m_Data->m_Intensity = std::clamp(intensity, 0.0f, kMaxIntensity);
    Precalc();
}

void Light::SetRange(float range)
{
    UnshareLightData();
    m_Data->m_Range = std::max(range, 0.0f);
    Precalc();
}

void Light::SetShadowStrength(float strength)
{
    // SetupHalo and SetupFlare read no shadow settings, so Precalc is not called; unsharing still
    // keeps the write away from other holders and notes the picture change.
    UnshareLightData();
    m_Data->m_Shadows.m_Strength = strength;
}

void Light::SetShadowBias(float bias)
{
    UnshareLightData();
    m_Data->m_Shadows.m_Bias = bias;
}

void RegisterLightingClasses(ClassRegistry& registry)
{
    // Light and RenderSettings are the two classes here that pass a clean-up callback; the null
    // fills the callback slot before it.
    RegisterClassCallbacksOf<Light>(registry, &Light::InitializeClass, nullptr, &Light::CleanupClass);
    RegisterClassCallbacksOf<LightProbeGroup>(registry);
    RegisterClassCallbacksOf<Halo>(registry, &Halo::InitializeClass);
    RegisterClassCallbacksOf<HaloLayer>(registry);
    RegisterClassCallbacksOf<Projector>(registry, &Projector::InitializeClass);
    RegisterClassCallbacksOf<ReflectionProbe>(registry);
    RegisterClassCallbacksOf<Skybox>(registry);
    RegisterClassCallbacksOf<Flare>(registry);
    RegisterClassCallbacksOf<LensFlare>(registry, &LensFlare::InitializeClass);
    RegisterClassCallbacksOf<FlareLayer>(registry);
    RegisterClassCallbacksOf<RenderSettings>(registry, &RenderSettings::InitializeClass, nullptr,
                                             &RenderSettings::CleanupClass);
}
