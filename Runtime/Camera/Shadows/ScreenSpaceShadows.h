#pragma once
// A directional light's cascaded shadow map turned into a camera-sized "Screenspace ShadowMap"
// before its light pass: a full-screen quad of "Hidden/Internal-PrePassCollectShadows" reads the
// camera depth, picks the cascade and samples the map. Main thread.
class Camera;
class RenderTexture;
class ShadowMapJobHeader;
struct PassApplyContext;

// The mask, or null (nothing drawn) when the pool has no texture or the collection shader is
// missing. Unless the camera renders in stereo the shadow map goes back to the pool. The light
// pass's keywords are left set for sampling the mask ("SHADOWS_SCREEN").
RenderTexture* CollectScreenSpaceShadows(Camera& camera, ShadowMapJobHeader& header, RenderTexture* shadowMap,
                                         PassApplyContext& context);
