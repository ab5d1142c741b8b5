/*
 * Builds the inputs of shadow culling and shadow map set-up by hand, so that tests need no real
 * camera or culling pass. A view becomes cull info through PrepareCameraShadowCull;
 * DirectionalScene puts that info in a header and runs the set-up to its end, while ShadowedCull
 * places it in cull results beside one light and its casters. Both leave pointers into their own
 * vectors in what they build, so they must outlive its use. A header from DirectionalScene comes
 * with one reference, which HeaderHolder can own.
 */
#pragma once
// Cameras for the shadow tests: a perspective view looking along world +z and its cull info; a
// directional light's header set up over a ground box with casters (on a queue's workers when
// given); a cull of one shadowed light.
#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMapSetupJob.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Lighting/LightCulling.h"

// Used for the projection and for the view's own near and far values, which must agree.
constexpr float kShadowTestNear = 0.3f;
constexpr float kShadowTestFar = 100.0f;

inline ShadowCullCameraView MakeShadowTestView(const Vector3f& position, float fieldOfView = 60.0f,
                                               float aspect = 1.5f)
{
    ShadowCullCameraView view;
    // View space looks along -z, so world z is negated: from (0, 2, 0) the point (0, 2, 10) lands
    // at (0, 0, -10), in front of the camera.
    view.worldToCamera.SetScale(Vector3f(1, 1, -1));
    view.worldToCamera.Translate(-position);
    InvertMatrix4x4(view.worldToCamera, view.cameraToWorld);
    Matrix4x4f projection;
    projection.SetPerspective(fieldOfView, aspect, kShadowTestNear, kShadowTestFar);
    view.worldToClip = projection * view.worldToCamera;
    view.nearClip = kShadowTestNear;
    view.farClip = kShadowTestFar;
    view.fieldOfView = fieldOfView;
    view.aspect = aspect;
    // 960 by 640 matches the default aspect of 1.5.
    view.viewportSize = Vector2f(960, 640);
    return view;
}

// Uses the default 60 degree field of view and 1.5 aspect; tests that need others call
// MakeShadowTestView themselves.
inline CameraShadowCullInfo MakeShadowTestInfo(const Vector3f& position, float shadowDistance,
                                               int32_t shadowProjection = 1)
{
    CameraShadowCullInfo info;
    PrepareCameraShadowCull(MakeShadowTestView(position), position, shadowDistance, shadowProjection, info);
    return info;
}

namespace shadowtest
{
// A directional light shining straight down on a ground box, with casters above it.
struct DirectionalScene
{
    std::vector<AABB> casterBounds{{Vector3f(0, 1, 10), Vector3f(1, 1, 1)}, {Vector3f(3, 1, 20), Vector3f(1, 1, 1)}};
    // A thin slab with its top at y = 0, reaching from just behind a camera at the origin to z =
    // 60.
    MinMaxAABB receivers{Vector3f(-50, -0.1f, -5), Vector3f(50, 0, 60)};

    // Fills the header, runs the set-up and waits for it. The caller owns the one reference
    // returned.
    ShadowMapJobHeader* Run(const Vector3f& cameraPosition, int32_t cascades, int32_t projection, float shadowDistance,
                            int32_t width, int32_t height, const float* fractions = nullptr,
                            JobQueue* queue = nullptr)
    {
        ShadowMapJobHeader* header = KV_NEW(ShadowMapJobHeader, kMemTempJobAlloc);
        header->cullInfo = MakeShadowTestInfo(cameraPosition, shadowDistance, projection);
        header->receiverBounds = receivers;
        header->width = width;
        header->height = height;
        header->lightType = kLightDirectional;
        // The three axes are perpendicular unit vectors and X cross Y gives the forward direction,
        // straight down. A test that turns the light must keep that relation.
        header->lightX = Vector3f(1, 0, 0);
        header->lightY = Vector3f(0, 0, 1);
        header->lightForward = Vector3f(0, -1, 0);
        header->shadowProjection = projection;
        header->cascadeCount = cascades;
        header->fieldOfView = header->cullInfo.fieldOfView;
        header->aspect = header->cullInfo.aspect;
        // Five bounds for four cascades. Unused bounds in kOne and kTwo go on rising by 1 percent
        // past 1 (1.01, 1.0201), so no range is empty or reversed.
        static const float kEven[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
        static const float kOne[5] = {0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f};
        const float* split = fractions ? fractions : (cascades == 1 ? kOne : kEven);
        // Replaces the even split chosen above: two cascades meet at 0.3 and end at 1.
        if (cascades == 2 && fractions == nullptr)
        {
            static const float kTwo[5] = {0.0f, 0.3f, 1.0f, 1.01f, 1.0201f};
            split = kTwo;
        }
        // Always copies five values, so an array passed as fractions must have five whatever the
        // cascade count.
        std::copy(split, split + 5, header->splits.fractions);
        header->splits.cascadeCount = cascades;
        for (const AABB& box : casterBounds)
        {
            ShadowCasterRecord caster;
            // Points into casterBounds, which must not be resized or destroyed while the header is
            // in use.
            caster.worldBounds = &box;
            header->casters.push_back(caster);
        }
        // Without a queue the set-up runs here and the fence stays empty.
        ScheduleShadowMapSetup(*header, queue);
        // With a queue the workers may still be writing the header; after this wait its results
        // can be read.
        SyncFence(header->setupFence);
        return header;
    }
};

// Owns one reference; moving hands it over so a holder kept in a growing vector releases it once.
struct HeaderHolder
{
    ShadowMapJobHeader* header;
    explicit HeaderHolder(ShadowMapJobHeader* held) : header(held) {}
    // The source is left null, so its destructor releases nothing.
    HeaderHolder(HeaderHolder&& other) noexcept : header(std::exchange(other.header, nullptr)) {}
    // Copying would release one reference twice, and assigning would have to drop the header
    // already held, so both are ruled out.
    HeaderHolder(const HeaderHolder&) = delete;
    HeaderHolder& operator=(const HeaderHolder&) = delete;
    HeaderHolder& operator=(HeaderHolder&&) = delete;
    ~HeaderHolder()
    {
        if (header != nullptr)
            header->ReleaseReference();
    }
    ShadowMapJobHeader* operator->() const { return header; }
};

// A cull with one shadowed light at (0, 10, 10) shining down whose caster culling kept the given
// boxes of list 1, with their renderers' scene nodes when given.
struct ShadowedCull
{
    // The renderer list in results points into boxes and nodes, so neither may be resized after
    // construction.
    std::vector<AABB> boxes;
    std::vector<SceneNode> nodes;
    CullResults results;

    ShadowedCull(int32_t lightType, std::vector<AABB> casterBoxes, std::vector<SceneNode> casterNodes = {})
        : boxes(std::move(casterBoxes)), nodes(std::move(casterNodes))
    {
        SharedLightData* light = KV_NEW(SharedLightData, kMemRenderer);
        light->m_Type = lightType;
        light->m_Shadows.m_Type = 1;
        const Vector3f forward(0, -1, 0);
        // The same axes as in DirectionalScene. Callers place casters relative to this position,
        // so it is part of the contract.
        light->m_LocalToWorld.SetAxesAndPosition(Vector3f::xAxis, Vector3f(0, 0, 1), forward, Vector3f(0, 10, 10));
        InvertMatrix4x4(light->m_LocalToWorld, light->m_WorldToLocal);
        // The camera at (0, 2, 0) looks along +z with a shadow distance of 40, which keeps the
        // light at z = 10 ahead of it and in reach.
        results.shadowCullInfo = MakeShadowTestInfo(Vector3f(0, 2, 0), 40.0f);
        // Marks the info as filled in, since no culling pass runs here to do it.
        results.shadowCullPrepared = true;
        results.rendererLists[1] =
            RendererList{nodes.empty() ? nullptr : nodes.data(), boxes.data(), int32_t(boxes.size())};
        // The active light below keeps the record's address, so the array must not move its
        // elements afterwards.
        results.shadowedLights.reserve(1);
        ShadowedLightCullRecord& record = *results.shadowedLights.emplace_back();
        AllocateIndexList(record.casterLists[1], int32_t(boxes.size()));
        // Keeps each box by listing its index: two boxes give 0 and 1 with a count of 2, and no
        // boxes give an empty list.
        for (int32_t i = 0; i < int32_t(boxes.size()); ++i)
            record.casterLists[1].indices[record.casterLists[1].count++] = i;
        ActiveLight& active = *results.visibleLights.lights.emplace_back();
        active.light = light;
        active.type = lightType;
        // The link runs both ways: the light points to its record, and the record names the light
        // by its index, 0.
        active.shadowedLight = &record;
        active.screenRect = Rectf(0, 0, 0.5f, 0.5f);
        record.visibleLightIndex = 0;
    }
    const ActiveLight& Light() const { return results.visibleLights.lights[0]; }
};

} // namespace shadowtest
