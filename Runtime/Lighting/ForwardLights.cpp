/*
 * Sorts the lights that reach an object into a main light, per-pixel lights, vertex lights and
 * spherical harmonics, and loads the chosen lights into the device's built-in shader values and
 * the pass's keywords. BuildForwardLightsBlock() appends its result to a byte buffer as a header,
 * then the pixel light pointers, then the vertex light pointers. SetupForwardBaseLights() later
 * reads such a block, while SetupForwardLight() and SetupVertexLitLights() take lights directly.
 * The block points into the ActiveLights list, so that list must stay in place until the block has
 * been used. Value indices and keyword numbers are looked up on first use and then shared by all
 * the setup functions.
 */
#include "Runtime/Lighting/ForwardLights.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Built-in value indices, fixed by the built-in name list, looked up once.
struct LightValueIndices
{
    int32_t lightPosition = 0;
    int32_t lightColor = 0;
    int32_t lightPositionRange = 0;
    // Indexes the matrices array of the built-in values; the other members index the vectors
    // array.
    int32_t lightMatrix = 0;
    int32_t fourLightX = 0;
    int32_t fourLightY = 0;
    int32_t fourLightZ = 0;
    int32_t fourLightAtten = 0;
    // "kolvi_LightColor0" and the seven after it, and so on.
    int32_t vertexColor0 = 0;
    // SetupVertexLitLights() adds the light's number to these bases, so the numbered names of a
    // group must have consecutive indices.
    int32_t vertexPosition0 = 0;
    int32_t vertexSpotDirection0 = 0;
    int32_t vertexAtten0 = 0;
    int32_t vertexParams = 0;
};

const LightValueIndices& Indices()
{
    static const LightValueIndices indices = [] {
        // The names must be in place before the lookups below can find them. The static
        // initialiser runs this once, even when several threads arrive together.
        InitializeBuiltinShaderParamNames();
        LightValueIndices found;
        FindBuiltinVector("_WorldSpaceLightPos0", found.lightPosition);
        FindBuiltinVector("_LightColor0", found.lightColor);
        FindBuiltinVector("_LightPositionRange", found.lightPositionRange);
        FindBuiltinMatrix("_LightMatrix0", found.lightMatrix);
        FindBuiltinVector("kolvi_4LightPosX0", found.fourLightX);
        FindBuiltinVector("kolvi_4LightPosY0", found.fourLightY);
        FindBuiltinVector("kolvi_4LightPosZ0", found.fourLightZ);
        FindBuiltinVector("kolvi_4LightAtten0", found.fourLightAtten);
        FindBuiltinVector("kolvi_LightColor0", found.vertexColor0);
        FindBuiltinVector("kolvi_LightPosition0", found.vertexPosition0);
        FindBuiltinVector("kolvi_SpotDirection0", found.vertexSpotDirection0);
        FindBuiltinVector("kolvi_LightAtten0", found.vertexAtten0);
        FindBuiltinVector("kolvi_VertexLightParams", found.vertexParams);
        return found;
    }();
    return indices;
}

// Keyword bits 0-4 in this order, then "VERTEXLIGHT_ON".
struct LightKeywords
{
    // Members are initialised in the order of their declaration, so this is also the order of the
    // Create() calls; moving a member changes it.
    int32_t spot = ShaderKeywords::Create("SPOT");
    int32_t directional = ShaderKeywords::Create("DIRECTIONAL");
    int32_t directionalCookie = ShaderKeywords::Create("DIRECTIONAL_COOKIE");
    int32_t point = ShaderKeywords::Create("POINT");
    int32_t pointCookie = ShaderKeywords::Create("POINT_COOKIE");
    int32_t vertexLights = ShaderKeywords::Create("VERTEXLIGHT_ON");

    // Leaves VERTEXLIGHT_ON alone: SetupForwardBaseLights() sets that keyword before it sets the
    // main light's type, which clears through here.
    void ClearLightTypes(ShaderKeywordSet& keywords) const
    {
        for (const int32_t keyword : {spot, directional, directionalCookie, point, pointCookie})
            keywords.Disable(keyword);
    }
};

const LightKeywords& Keywords()
{
    // Created on the first call and not at program start, so the keywords are not made before
    // something asks for them.
    static const LightKeywords keywords;
    return keywords;
}

Vector4Values RenderColor(const SharedLightData& light, float scale)
{
    const float* color = light.m_VertexLight.values + VertexLightRecord::kColor;
    return {color[0] * scale, color[1] * scale, color[2] * scale, color[3] * scale};
}

Vector4Values ToValues(const Vector3f& v, float w)
{
    return {v.x, v.y, v.z, w};
}

// Towards the light, w 0, for a directional light; the position, w 1, otherwise.
Vector4Values LightPositionValue(const SharedLightData& light)
{
    // A directional light shines along its own z axis, so the vector towards it is the negated
    // axis.
    if (light.m_Type == kLightDirectional)
        return ToValues(-light.m_LocalToWorld.GetAxisZ(), 0.0f);
    return ToValues(light.m_LocalToWorld.GetPosition(), 1.0f);
}

// The fade of the light at position k of the ranked list where a limit cuts after it: the
// nearer the next light's importance, the less it keeps; 1 when the neighbours are 1000 apart
// (a render-mode bias lies between them) or k has no neighbour on both sides.
bool CrossFade(const LightImportancePair* const* ranked, int32_t count, int32_t k, float& fade)
{
    // When the result is false, fade is left as it was. Indices out of range, even negative ones,
    // are allowed and end here, so callers can pass a computed position unchecked.
    if (k < 1 || k >= count - 1)
        return false;
    const float before = ranked[k - 1]->importance;
    const float after = ranked[k + 1]->importance;
    const float spread = before - after;
    // Written as a negation so that a NaN spread is refused as well.
    if (!(spread < 1000.0f))
        return false;
    // With neighbours at 10 and 2, a light at 6 keeps (6 - 2) / 8 = 0.5 and one at 3 keeps 0.125.
    // The 0.001 avoids 0 / 0 when all three are equal, which gives 0.
    fade = std::clamp((ranked[k]->importance - after) / (spread + 0.001f), 0.0f, 1.0f);
    return true;
}

bool UsesProbes(const ForwardLitObject& object, uint8_t flags)
{
    // A lightmapped object takes no probes, whatever its probe mode. Otherwise mode 1 needs the
    // blended flag and mode 2 the single-probe flag.
    if (flags & kForwardLightLightmapped)
        return false;
    return (object.probeMode == 1 && (flags & kForwardLightBlendedProbes)) ||
           (object.probeMode == 2 && (flags & kForwardLightSingleProbe));
}

bool InLayerMask(const ActiveLight& light, int32_t layer)
{
    // The range check must come first, because shifting a 32-bit value by 32 or more is undefined.
    return layer >= 0 && layer < 32 && (light.cullingMask & (1u << uint32_t(layer))) != 0;
}

template <typename T>
void AppendBytes(ForwardLightsBlockBuffer& out, const T* values, size_t count)
{
    // Growing the buffer may move its storage, so callers keep offsets into it and not pointers.
    // The bytes are copied raw, which needs a trivially copyable T.
    const size_t start = out.size();
    out.resize_uninitialized(start + sizeof(T) * count);
    std::memcpy(out.data() + start, values, sizeof(T) * count);
}
} // namespace

float LightAttenuationAtDistance(float squaredDistance, float range)
{
    const float rangeSquared = range * range;
    // A light of no reach lights nothing.
    if (!(rangeSquared > 0.0f))
        return 0.0f;
    // Gives 1 at the light, 1 / 7.25 = 0.14 at half the range and 1 / 26 = 0.04 at the full range,
    // so it does not reach 0 there.
    return 1.0f / (1.0f + 25.0f * squaredDistance / rangeSquared);
}

float GetRenderModeImportanceBias(int32_t renderMode)
{
    // 1000 is also the spread at which CrossFade() refuses to fade. The two numbers belong
    // together: a smaller bias here would let lights of different modes fade into each other.
    switch (renderMode)
    {
        case kLightRenderModeImportant:
            return 1000.0f;
        case kLightRenderModeNotImportant:
            return -1000.0f;
        default:
            return 0.0f;
    }
}

// Treats a local light as a directional one seen from the centre of the object's bounds, since
// spherical harmonics hold light by direction and not by position.
void AddLightToSH(const ForwardLitObject& object, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight)
{
    Vector3f direction;
    ColorRGBAf color = light.m_LinearColor;
    if (light.m_Type == kLightDirectional)
        direction = -light.m_LocalToWorld.GetAxisZ();
    else
    {
        const Vector3f toLight = light.m_LocalToWorld.GetPosition() - object.bounds.m_Center;
        const float distanceSquared = SqrMagnitude(toLight);
        const float distance = std::sqrt(distanceSquared);
        // A light at the centre has no direction, and dividing by a distance near 0 would blow up,
        // so the zero vector is passed on.
        direction = distance > 1e-5f ? toLight / distance : Vector3f::zero;
        const float extentSquared = SqrMagnitude(object.bounds.m_Extent);
        const float rangeSquared = light.m_Range * light.m_Range;
        // Taking the larger of distance and extent keeps a light inside the bounds from counting
        // at full strength. With range 10 and a squared extent of 4, a light at the centre gives 1
        // / (1 + 25 x 4 / 100) = 0.5.
        float attenuation = rangeSquared > 0.0f
                                ? 1.0f / (1.0f + 25.0f * std::max(distanceSquared, extentSquared) / rangeSquared)
                                : 0.0f;
        // Bounds larger than the light's reach take only their share of it.
        if (extentSquared > rangeSquared)
            attenuation *= rangeSquared / extentSquared;
        // Attenuation and weight scale red, green and blue; alpha passes through unchanged.
        color = ColorRGBAf(color.r * attenuation, color.g * attenuation, color.b * attenuation, color.a);
    }
    sh.AddDirectionalLight(direction, ColorRGBAf(color.r * weight, color.g * weight, color.b * weight, color.a));
}

// Expects the lights ranked by falling importance, because the limits, the choice of a fallback
// main light and the cross-fades all go by position in the list. Whatever the buffer already holds
// stays, and the new block starts at its old end.
void BuildForwardLightsBlock(ForwardLightsBlockBuffer& out, const LightImportancePair* lights, int32_t count,
                             const ActiveLights& activeLights, const ForwardLitObject& object,
                             const ForwardLightSettings& settings)
{
    const uint8_t flags = settings.flags;
    const bool lightmapped = (flags & kForwardLightLightmapped) != 0;
    const bool vertexLit = (flags & kForwardLightVertexLit) != 0;
    const bool noAdditivePass = (flags & kForwardLightNoAdditivePass) != 0;
    const bool usesProbes = UsesProbes(object, flags);
    const int32_t activeCount = int32_t(activeLights.lights.size());
    // When the list has a main light, it is the first record; hasMainLight says whether that
    // record may be used as one.
    const ActiveLight* firstRecord = activeCount > 0 ? &activeLights.lights[0] : nullptr;

    // The candidates by pointer into the list; off-screen lights leave only when the list was
    // marked as holding some.
    const bool dropOffScreen = !vertexLit && object.listHasOffScreenLights;
    // Up to 64 lights are handled on the stack; longer lists use temporary memory, which has to
    // live as long as candidates points into it.
    constexpr int32_t kInlineCandidates = 64;
    const LightImportancePair* inlineCandidates[kInlineCandidates];
    dynamic_array<const LightImportancePair*> spilled(kMemTempAlloc);
    const LightImportancePair** candidates = inlineCandidates;
    if (count > kInlineCandidates)
    {
        spilled.resize_uninitialized(size_t(count));
        candidates = spilled.data();
    }
    int32_t candidateCount = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Entries whose index lies outside the active list are passed over. The rest keep their
        // order, so the candidates are still ranked.
        const int32_t index = lights[i].lightIndex;
        if (index < 0 || index >= activeCount)
            continue;
        if (dropOffScreen && activeLights.lights[size_t(index)].offScreen)
            continue;
        candidates[candidateCount++] = &lights[i];
    }
    // Takes a position among the candidates, not an index into the active lights.
    auto recordOf = [&](int32_t j) -> const ActiveLight& {
        return activeLights.lights[size_t(candidates[j]->lightIndex)];
    };

    ForwardLightsBlock block;
    // Room for the header is reserved now and filled at the end, when the counts are known. An
    // offset is kept because later appends may move the buffer.
    const size_t blockStart = out.size();
    out.resize_uninitialized(blockStart + sizeof(ForwardLightsBlock));
    // Vertex lights are gathered here first, since their pointers must come after those of all
    // pixel lights, and the list may still change once the loop is done.
    const ActiveLight* vertexLights[kMaxVertexLitLights];
    int32_t vertexCount = 0;
    // Writes straight into the buffer, so nothing else may be appended until the last pixel light
    // has been found.
    auto appendPixelLight = [&](const ActiveLight* light) {
        AppendBytes(out, &light, 1);
        ++block.pixelLightCount;
    };

    if (vertexLit)
    {
        // In vertex-lit mode the first candidates are taken by rank alone. Render modes, ambient
        // light and probes play no part, and no main or pixel light is chosen.
        block.sh.SetZero();
        vertexCount = std::min(candidateCount, kMaxVertexLitLights);
        for (int32_t j = 0; j < vertexCount; ++j)
            vertexLights[j] = &recordOf(j);
    }
    else
    {
        // The first record becomes the main light only if it reaches the object's layer, has no
        // cookie and, for an object lit by probes, is not of the mixed kind. If it fails, the loop
        // below can still pick a main light.
        if (activeLights.hasMainLight && firstRecord != nullptr && InLayerMask(*firstRecord, object.layer) &&
            !firstRecord->hasCookie && !(usesProbes && firstRecord->lightmapKind == kLightmapKindMixed))
            block.mainLight = firstRecord;
        // With probes the sum starts at 0 and the probe's values are added at the end; they take
        // the place of the ambient light.
        if (usesProbes)
            block.sh.SetZero();
        else
            block.sh = settings.ambientSH;

        // -1 means that no automatic light took the last place of the pixel budget, so there is
        // nothing to cross-fade.
        int32_t lastAutomaticPixel = -1;
        for (int32_t j = 0; j < candidateCount; ++j)
        {
            const ActiveLight& light = recordOf(j);
            const SharedLightData& data = *light.light;
            const int32_t mode = light.renderMode;
            const bool directional = data.m_Type == kLightDirectional;
            const bool realtimeOnLightmapped = lightmapped && light.lightmapKind == kLightmapKindRealtime;
            if (!realtimeOnLightmapped && &light == firstRecord && activeLights.hasMainLight && block.mainLight)
                continue;
            // Without a main light so far, the highest ranked directional light without a cookie
            // takes the role, unless it is marked not important. It uses up none of the pixel
            // budget.
            if (!block.mainLight && mode != kLightRenderModeNotImportant && directional && !realtimeOnLightmapped &&
                !light.hasCookie)
            {
                block.mainLight = &light;
                continue;
            }
            // Important lights go per pixel even past the budget, yet they count towards it. With
            // a budget of 2, one important light leaves room for one automatic light, and the next
            // automatic light falls through to the vertex lights.
            const bool perPixel = !noAdditivePass && (mode == kLightRenderModeImportant ||
                                                      (mode == kLightRenderModeAuto &&
                                                       block.pixelLightCount < settings.maxPixelLights));
            if (perPixel)
            {
                appendPixelLight(&light);
                // Noted only when an automatic light fills the budget. Where an important light
                // fills it, the cut is not cross-faded.
                if (mode != kLightRenderModeImportant && block.pixelLightCount == settings.maxPixelLights)
                    lastAutomaticPixel = j;
                continue;
            }
            // On a lightmapped object the lights beyond the main and pixel lights are dropped, not
            // added as vertex light or harmonics.
            if (lightmapped)
                continue;
            // The four vertex slots describe lights by position and range, which a directional
            // light lacks, so it goes to the harmonics. So do local lights that come once the
            // slots are full.
            if (directional || vertexCount >= kMaxForwardVertexLights)
                AddLightToSH(object, data, block.sh, 1.0f);
            else
                vertexLights[vertexCount++] = &light;
        }

        // The last automatic pixel light hands the rest of its share to the vertex lights (or
        // the SH) as the next light comes close in importance.
        const int32_t pixelAndVertexBefore = block.pixelLightCount + vertexCount;
        bool insertionCapped = false;
        float fade = 1.0f;
        if (lastAutomaticPixel >= 0 && CrossFade(candidates, candidateCount, lastAutomaticPixel, fade))
        {
            block.lastPixelLightFade = fade;
            if (!lightmapped)
            {
                const ActiveLight& light = recordOf(lastAutomaticPixel);
                if (light.light->m_Type == kLightDirectional)
                    AddLightToSH(object, *light.light, block.sh, 1.0f - fade);
                else
                {
                    // With all slots taken, the pixel light pushes out the last vertex light: of 4
                    // lights 3 are kept and the count is 4 again. With 2 lights both stay and the
                    // count becomes 3.
                    insertionCapped = vertexCount == kMaxForwardVertexLights;
                    const int32_t kept = std::min(vertexCount, kMaxForwardVertexLights - 1);
                    // The two ranges overlap, which memcpy does not allow.
                    std::memmove(vertexLights + 1, vertexLights, sizeof(vertexLights[0]) * size_t(kept));
                    // Must be slot 0: SetupForwardBaseLights() gives that slot the share left over
                    // from lastPixelLightFade.
                    vertexLights[0] = &light;
                    vertexCount = kept + 1;
                }
            }
        }
        if (vertexCount > 0)
        {
            // The rank of the last vertex light, counted from 0. With 2 pixel and 3 vertex lights
            // it is 4. With 2 and a full 4 of which one was pushed out, it is 6 - 1 - 1 = 4 as
            // well.
            const int32_t n = pixelAndVertexBefore - 1 - (insertionCapped ? 1 : 0);
            if (CrossFade(candidates, candidateCount, n, fade))
                block.lastVertexLightFade = fade;
        }
        // Added to the sum and not assigned, so the lights already put into the harmonics are
        // kept.
        if (usesProbes && object.probeSH != nullptr)
            for (int32_t i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
                block.sh.sh[i] += object.probeSH->sh[i];
    }

    // No pixel light can follow from here on, so the vertex pointers come directly behind the
    // pixel pointers.
    AppendBytes(out, vertexLights, size_t(vertexCount));
    block.vertexLightCount = vertexCount;
    // Both counts and both fades are final now, so the header can fill the space reserved for it.
    std::memcpy(out.data() + blockStart, &block, sizeof(block));
}

void SetLightKeywords(const SharedLightData& light, PassApplyContext& context)
{
    const LightKeywords& keywords = Keywords();
    // The context may still carry the previous light's type. Clearing first leaves at most one
    // type on, and none for a type not listed below.
    keywords.ClearLightTypes(context.keywords);
    switch (light.m_Type)
    {
        case kLightPoint:
            context.keywords.Enable(light.m_HasCookie ? keywords.pointCookie : keywords.point);
            break;
        case kLightDirectional:
            context.keywords.Enable(light.m_HasCookie ? keywords.directionalCookie : keywords.directional);
            break;
        case kLightSpot:
            // Spot lights have one keyword with or without a cookie, because
            // SetLightColorAndTexture() falls back on the spot cookie of the render settings.
            context.keywords.Enable(keywords.spot);
            break;
        default:
            break;
    }
}

void SetLightColorAndTexture(GfxDevice& device, const SharedLightData& light, PassApplyContext& context, float fade)
{
    const LightValueIndices& indices = Indices();
    device.GetBuiltinValues().vectors[indices.lightColor] = RenderColor(light, fade);
    Texture* texture = nullptr;
    Texture* cookie = PPtr<Texture>(light.m_Cookie).Dereference();
    switch (light.m_Type)
    {
        case kLightPoint:
            // A point light without a cookie still needs a texture in this slot, so it gets the
            // attenuation texture. A directional light without one has nothing to bind, and the
            // slot keeps its previous texture.
            texture = cookie ? cookie : GetAttenuationTexture();
            break;
        case kLightDirectional:
            texture = cookie;
            break;
        case kLightSpot:
            if (cookie)
                texture = cookie;
            else if (const RenderSettings* settings = GetRenderSettings())
                texture = settings->GetSpotCookie();
            break;
        default:
            break;
    }
    // Looked up each time: the name table is made anew with each engine start.
    if (texture != nullptr)
        context.globalSheet.SetTexture(PropertyNameToId("_LightTexture0"), texture);
}

// Returns false and leaves the output untouched where a light needs no matrix, as for a
// directional light without a cookie.
bool SetLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    // A range of 0 gives a scale of 0 instead of a division by zero.
    const float inverseRange = light.m_Range > 0.0f ? 1.0f / light.m_Range : 0.0f;
    Matrix4x4f scale;
    switch (light.m_Type)
    {
        case kLightPoint:
            // Measures light space in units of the range: with range 10, a point 5 units away ends
            // up at length 0.5.
            scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
            out = scale * light.m_WorldToLocal;
            return true;
        case kLightDirectional:
        {
            if (!light.m_HasCookie)
                return false;
            const float inverseSize = light.m_CookieSize > 0.0f ? 1.0f / light.m_CookieSize : 0.0f;
            // With a cookie size of 10, x from -5 to 5 is scaled to -0.5 to 0.5 and then moved to
            // 0 to 1. Depth along the light does not matter and is flattened to 0.
            scale.SetScale(Vector3f(inverseSize, inverseSize, 0.0f));
            Matrix4x4f translate;
            translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            out = translate * scale * light.m_WorldToLocal;
            return true;
        }
        case kLightSpot:
        {
            scale.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
            // w becomes 2 tan(angle / 2) z, so the cookie spans the cone.
            Matrix4x4f projection;
            projection.SetIdentity();
            // For a 90 degree cone the cotangent is 1 and w = 2z. At the cone's edge x equals z,
            // so x / w is 0.5.
            projection.Get(3, 2) = light.m_SpotCotangent != 0.0f ? 2.0f / light.m_SpotCotangent : 0.0f;
            // Removes the 1 of the identity matrix, so that w depends on z alone.
            projection.Get(3, 3) = 0.0f;
            out = projection * scale * light.m_WorldToLocal;
            return true;
        }
        default:
            return false;
    }
}

void SetupForwardLight(GfxDevice& device, const SharedLightData& light, PassApplyContext& context, float fade)
{
    const LightValueIndices& indices = Indices();
    BuiltinValuesBlock& values = device.GetBuiltinValues();
    values.vectors[indices.lightPosition] = LightPositionValue(light);
    // The shadow code reads a local light's reach from here too.
    const float inverseRange = light.m_Range > 0.0f ? 1.0f / light.m_Range : 0.0f;
    // Unlike the light position value, this one holds the position for a directional light too,
    // with the inverse range in w.
    values.vectors[indices.lightPositionRange] = ToValues(light.m_LocalToWorld.GetPosition(), inverseRange);
    // The result is not needed: where there is no matrix, the built-in value stays as it was.
    SetLightMatrix(light, values.matrices[indices.lightMatrix]);
    SetLightKeywords(light, context);
    SetLightColorAndTexture(device, light, context, fade);
}

void SetupForwardBaseLights(GfxDevice& device, const ForwardLightsBlock& block, PassApplyContext& context)
{
    const LightValueIndices& indices = Indices();
    BuiltinValuesBlock& values = device.GetBuiltinValues();
    // The shader values are grouped by coordinate, one vector for the x of all four lights and so
    // on, so the lights are collected that way first.
    float x[kMaxForwardVertexLights] = {}, y[kMaxForwardVertexLights] = {}, z[kMaxForwardVertexLights] = {};
    float attenuation[kMaxForwardVertexLights] = {1.0f, 1.0f, 1.0f, 1.0f};
    Vector4Values colors[kMaxForwardVertexLights] = {};
    // A vertex-lit block may hold more lights than the four slots, and the clamp keeps the loop
    // inside the arrays.
    const int32_t vertexCount = std::clamp(block.vertexLightCount, 0, kMaxForwardVertexLights);
    const ActiveLight* const* vertexLights = block.GetVertexLights();
    for (int32_t i = 0; i < vertexCount; ++i)
    {
        const SharedLightData& light = *vertexLights[i]->light;
        const Vector3f position = light.m_LocalToWorld.GetPosition();
        x[i] = position.x;
        y[i] = position.y;
        z[i] = position.z;
        // The factor on the squared distance in LightAttenuationAtDistance(): range 10 gives 25 /
        // 100 = 0.25. A light without range gets 1, which avoids dividing by zero.
        attenuation[i] = light.m_Range > 0.0f ? 25.0f / (light.m_Range * light.m_Range) : 1.0f;
        float fade = 1.0f;
        // Slot 0 holds the light handed over from the pixel lights. If that light keeps 0.7 per
        // pixel it adds 0.3 here, so the two shares make up the whole. This case goes first when
        // slot 0 is also the last slot.
        if (i == 0 && block.lastPixelLightFade != 1.0f)
            fade = 1.0f - block.lastPixelLightFade;
        else if (i == vertexCount - 1)
            fade = block.lastVertexLightFade;
        colors[i] = RenderColor(light, fade);
    }
    const LightKeywords& keywords = Keywords();
    if (vertexCount > 0)
    {
        values.vectors[indices.fourLightX] = {x[0], x[1], x[2], x[3]};
        values.vectors[indices.fourLightY] = {y[0], y[1], y[2], y[3]};
        values.vectors[indices.fourLightZ] = {z[0], z[1], z[2], z[3]};
        values.vectors[indices.fourLightAtten] = {attenuation[0], attenuation[1], attenuation[2], attenuation[3]};
        // Copies all four colours, so unused slots are black and add nothing, whatever position or
        // attenuation they hold.
        std::copy(colors, colors + kMaxForwardVertexLights, values.vectors + indices.vertexColor0);
        context.keywords.Enable(keywords.vertexLights);
    }
    else
        context.keywords.Disable(keywords.vertexLights);

    // Without a main light the colour is set to black, while the position, keywords and texture
    // are left as they are.
    if (block.mainLight != nullptr)
    {
        const SharedLightData& light = *block.mainLight->light;
        values.vectors[indices.lightPosition] = ToValues(-light.m_LocalToWorld.GetAxisZ(), 0.0f);
        SetLightMatrix(light, values.matrices[indices.lightMatrix]);
        SetLightKeywords(light, context);
        SetLightColorAndTexture(device, light, context, 1.0f);
    }
    else
        values.vectors[indices.lightColor] = {0.0f, 0.0f, 0.0f, 0.0f};
}

// Works in view space with the device's current view matrix, so the view must be set before this
// call and the values are stale once it changes.
void SetupVertexLitLights(GfxDevice& device, int32_t count, const ActiveLight* const* lights,
                          PassApplyContext& context)
{
    const LightValueIndices& indices = Indices();
    Vector4Values* values = device.GetBuiltinValues().vectors;
    // A null list counts as no lights, whatever the count says.
    const int32_t used = lights != nullptr ? std::clamp(count, 0, kMaxVertexLitLights) : 0;
    const Matrix4x4f& view = device.GetViewMatrix();
    bool anySpot = false;
    bool anyLocal = false;
    for (int32_t i = 0; i < used; ++i)
    {
        const ActiveLight& active = *lights[i];
        const float* record = active.light->m_VertexLight.values;
        const bool directional = active.light->m_Type == kLightDirectional;
        // For a directional light these three numbers are the direction in which it shines, and
        // otherwise its position.
        const Vector3f position(record[0], record[1], record[2]);
        Vector4Values color = {record[VertexLightRecord::kColor] * active.fade,
                               record[VertexLightRecord::kColor + 1] * active.fade,
                               record[VertexLightRecord::kColor + 2] * active.fade, 1.0f};
        values[indices.vertexColor0 + i] = color;
        // A direction must not pick up the view's translation, so it is transformed as a vector,
        // and negated to point towards the light. A position is transformed as a point.
        values[indices.vertexPosition0 + i] = directional ? ToValues(-view.MultiplyVector3(position), 0.0f)
                                                          : ToValues(view.MultiplyPoint3(position), 1.0f);
        const float range = record[VertexLightRecord::kRange];
        const float attenuationFactor = record[VertexLightRecord::kAttenuation];
        const float spotAngle = record[VertexLightRecord::kSpotAngle];
        if (spotAngle > 0.0f)
        {
            const Vector3f spotDirection(record[VertexLightRecord::kSpotDirection],
                                         record[VertexLightRecord::kSpotDirection + 1],
                                         record[VertexLightRecord::kSpotDirection + 2]);
            values[indices.vertexSpotDirection0 + i] = ToValues(-view.MultiplyVector3(spotDirection), 0.0f);
            const float radians = spotAngle * 3.14159265f / 180.0f;
            // The light falls off between the cone's edge and half-way in. For 60 degrees, cos 30
            // = 0.866 and cos 15 = 0.966 differ by 0.1, so the scale is about 10, and (cosine -
            // outer) x scale runs from 0 to 1.
            const float outer = std::cos(radians * 0.5f);
            const float difference = std::cos(radians * 0.25f) - outer;
            values[indices.vertexAtten0 + i] = {outer, difference != 0.0f ? 1.0f / difference : 1.0f,
                                                attenuationFactor, range * range};
            anySpot = true;
        }
        else
        {
            values[indices.vertexSpotDirection0 + i] = {0.0f, 0.0f, 1.0f, 0.0f};
            // Neutral cone values: (cosine + 1) x 1 is at least 1 wherever the cosine is not
            // negative, so lights without a cone can be drawn together with spots.
            values[indices.vertexAtten0 + i] = {-1.0f, 1.0f, attenuationFactor, range * range};
        }
        // Spots count as local too, which is why the keyword choice at the end asks for spots
        // first.
        anyLocal = anyLocal || !directional;
    }
    // Clears the colours an earlier call may have left in the unused slots, so those slots add no
    // light.
    for (int32_t i = used; i < kMaxVertexLitLights; ++i)
    {
        values[indices.vertexColor0 + i] = {0.0f, 0.0f, 0.0f, 0.0f};
        values[indices.vertexPosition0 + i] = {0.0f, 0.0f, 1.0f, 0.0f};
    }
    values[indices.vertexParams] = {float(used), 0.0f, 1.0f, 0.0f};
    const LightKeywords& keywords = Keywords();
    // One keyword covers all the lights of the draw: spot if there is any, else point if any light
    // is local, else none.
    keywords.ClearLightTypes(context.keywords);
    if (anySpot)
        context.keywords.Enable(keywords.spot);
    else if (anyLocal)
        context.keywords.Enable(keywords.point);
}

void SetLightScissorRect(const Rectf& screenRect, const Rectf& viewport, bool originRelative, GfxDevice& device)
{
    // The rectangle comes as fractions of the viewport. In an 800 x 600 viewport, (0.25, 0.5, 0.5,
    // 0.25) becomes (200, 300, 400, 150); if the viewport starts at (100, 50), the corner then
    // moves to (300, 350).
    Rectf pixels(screenRect.x * viewport.width, screenRect.y * viewport.height, screenRect.width * viewport.width,
                 screenRect.height * viewport.height);
    if (!originRelative)
    {
        pixels.x += viewport.x;
        pixels.y += viewport.y;
    }
    // The flip comes last, as it needs the final rectangle in whole pixels of the target.
    device.SetScissorRect(FlipScreenRectIfNeeded(device, RectfToRectInt(pixels)));
}

void SetLightScissor(bool enable, const GfxRect& rect, GfxDevice& device)
{
    // Takes the rectangle as it is, without the scaling and flip of SetLightScissorRect(), and
    // ignores it when the scissor is turned off.
    if (enable)
        device.SetScissorRect(rect);
    else
        device.DisableScissor();
}

void SetMainLightValues(GfxDevice& device, const Vector3f& direction, const Vector4Values& color)
{
    const LightValueIndices& indices = Indices();
    Vector4Values* values = device.GetBuiltinValues().vectors;
    // The direction must point towards the light, as in LightPositionValue(), with w 0 marking it
    // as directional. Keywords, light texture and matrix are not changed here.
    values[indices.lightPosition] = {direction.x, direction.y, direction.z, 0.0f};
    values[indices.lightColor] = color;
}
