#pragma once
// Passes that draw visible objects with shaders other than their own: the replacement pass (each
// object with the sub-shader of a replacement shader whose tag value matches its material's) and
// the depth pass (each opaque object with the shadow-caster pass of its own or the replacement
// shader). Built on the main thread from a cull's visible nodes into a render node queue, sorted
// with up to four sub-jobs, and drawn through the device's asynchronous command, which runs once
// the sort is done.
#include <cstdint>
#include <string>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class Camera;
class RenderTexture;
class Shader;
class SharedMaterialData;
struct ChannelAssignments;
namespace ShaderLang
{
class Pass;
}

// A render's replacement settings: no shader means none; tag -1 means no tag.
struct ReplacementInfo
{
    Shader* shader = nullptr;
    int32_t tagId = -1;
};

// The sub-shader that draws a material whose shader is given: without a replacement its active
// sub-shader; with one and no tag, the replacement's first; otherwise the replacement's first
// sub-shader whose tag has the material's value (its override, else its shader's own, -1 when
// neither has the tag). -1 when none matches.
int32_t SelectCasterSubShader(const Shader& materialShader, const Shader* replacement, int32_t tagId,
                              int32_t materialTagValue);

// The material's values and keywords applied to a pass of the shader (a set-pass counted), the
// context's keywords left as they were; null when the pass cannot be set up.
const ChannelAssignments* ApplyMaterialPass(ShaderLang::Pass& pass, SharedMaterialData& material,
                                            PassApplyContext& context, Shader& shader);

// What both passes keep of one drawn material slot.
struct DepthEntry
{
    uint32_t sortKey = 0;
    uint32_t nodeIndex = 0;
    int32_t subShaderIndex = 0;
    // The replacement shader when there is one, else the material's.
    Shader* shader = nullptr;
    int32_t materialIndex = 0;
    float lodFade = 0.0f;
};

// Replacement entries also order by the renderer's sorting key and extra order.
struct ReplacementEntry : DepthEntry
{
    uint32_t sortingKey = 0;
    uint16_t extraOrder = 0;
};

// What both passes hold from their build to the end of their draw; the device drops the last
// reference after the draw.
template <typename Entry>
class ObjectPass : public GfxSharedData
{
public:
    RenderNodeQueue nodes;
    dynamic_array<Entry> entries{kMemTempJobAlloc};
    JobFence sortFence;
    Matrix4x4f worldToCamera;
    // The keywords and global values of the moment the pass was submitted: the draw sees those.
    PassApplyContext context;
};

class ReplacementPass final : public ObjectPass<ReplacementEntry>
{
};

class DepthPass final : public ObjectPass<DepthEntry>
{
public:
    // When set, nodes that are not statically batched are drawn one by one.
    bool noBatching = false;
};

// An empty tag name gives tag -1: every object then takes the replacement's first sub-shader.
void RenderReplacementNodes(const dynamic_array<VisibleRenderNode>& nodes, Shader& shader, const std::string& tagName,
                            PassApplyContext& context);
void RenderReplacementNodesById(const dynamic_array<VisibleRenderNode>& nodes, const ReplacementInfo& replacement,
                                PassApplyContext& context);
// Materials of a queue above 2500 and renderers that only cast shadows are left out.
void RenderDepthNodes(const dynamic_array<VisibleRenderNode>& nodes, const ReplacementInfo& replacement,
                      bool noBatching, PassApplyContext& context);

// The same from a loop's render objects: each object's own material slot, at its sort distance.
void RenderReplacementObjects(const dynamic_array<RenderObjectEntry>& objects, Shader& shader, const std::string& tagName,
                              PassApplyContext& context);
void RenderDepthObjects(const dynamic_array<RenderObjectEntry>& objects, const ReplacementInfo& replacement,
                        bool noBatching, PassApplyContext& context);

// "Hidden/Camera-DepthNormalTexture", the depth-normals replacement, when it is there and
// supported; null otherwise.
Shader* GetDepthNormalsShader();

// After a deferred path, objects it did not draw join its depth textures: unless they are the
// forward remainder, their depth goes into the late-depth target (with its own depth, or bound
// with the camera target's) when the camera wants a depth texture; then, when the loop made a
// depth-normals texture and the camera wants one, they are drawn into it with the depth-normals
// replacement ("RenderType"). Each pass sets the camera up again afterwards (with the filters'
// target unless `forwardRemainder`, which runs before the filters). Nothing without a late-depth
// target or objects.
void RenderDepthTexturesLate(Camera& camera, RenderTexture* lateDepthTarget, RenderTexture* depthNormals,
                             const dynamic_array<RenderObjectEntry>& objects, const ReplacementInfo& replacement,
                             bool lateDepthOwnDepth, bool forwardRemainder, PassApplyContext& context);

// The builds alone, for the tests of what a pass holds before it is drawn.
void BuildReplacementPass(ReplacementPass& pass, const dynamic_array<VisibleRenderNode>& nodes,
                          const ReplacementInfo& replacement);
void BuildDepthPass(DepthPass& pass, const dynamic_array<VisibleRenderNode>& nodes, const ReplacementInfo& replacement);
void BuildDepthPass(DepthPass& pass, const dynamic_array<RenderObjectEntry>& objects, const ReplacementInfo& replacement);
