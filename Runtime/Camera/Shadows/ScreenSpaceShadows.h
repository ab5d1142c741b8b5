#pragma once
// A directional light's cascaded shadow map turned into a camera-sized "Screenspace ShadowMap"
// before its light pass: a full-screen quad of "Hidden/Internal-PrePassCollectShadows" reads the
// camera depth, picks the cascade and samples the map. Main thread.
//
// CollectScreenSpaceShadows: the process's collection material (re-made when destroyed), a
// camera-sized RGBA8 "Screenspace ShadowMap" cleared to (1, 0, 1, 0), a quad over [0, 1]² with
// far-plane rays in its normals, the sub-shader ChooseScreenSpaceShadowSubShader picks
// ("ShadowmapFilter" "PCF_5x5" for soft shadows the quality level allows at shader level 30), light
// events 2 and 3, the map back to the pool unless the camera is stereo; no texture (or no
// collection material) means nothing drawn, no light events, the map still given back, and null:
// the light is then drawn unshadowed with its keywords cleared, a stereo camera's too.
// Camera::UpdateDepthTextures adds the depth texture when screen-space shadows meet a shadowed
// directional light (Camera::SupportsScreenSpaceShadows).
#include <cstdint>

class Camera;
class RenderTexture;
class Shader;
class ShadowMapJobHeader;
struct PassApplyContext;
struct ShadowEnvironment;

// The collection's sub-shader: the one tagged "ShadowmapFilter" = "PCF_5x5" (when it is not the
// first) for soft shadows that the quality level allows on a device of shader level 30 or more;
// else the first.
int32_t ChooseScreenSpaceShadowSubShader(const Shader& shader, int32_t shadowType, const ShadowEnvironment& environment);

// The mask, or null (nothing drawn, the keywords untouched) when the pool has no texture or the
// collection shader is missing; the light is then drawn without shadows. Either way, unless the
// camera renders in stereo, the shadow map goes back to the pool. The light pass's keywords are
// left set for sampling the mask ("SHADOWS_SCREEN").
RenderTexture* CollectScreenSpaceShadows(Camera& camera, ShadowMapJobHeader& header, RenderTexture* shadowMap,
                                         PassApplyContext& context);
