#pragma once
// What the deferred paths take from the built-in resources and the graphics settings: the unit
// cube "Cube.fbx" (corners at +-0.5) that probe boxes are drawn with; the light volumes
// "icosahedron.fbx" and "icosphere.fbx", whose faces all lie at least 1 from the centre so that
// they contain the unit sphere, and "pyramid.fbx" with its apex at the origin and its base corners
// at (+-1, +-1, 1); and the deferred shading, deferred reflections and pre-pass lighting shaders as
// the graphics settings' "m_Deferred", "m_DeferredReflections" and "m_LegacyDeferred".
// Writing it needs the mesh classes and the player's managers.
struct PlayerDataDescription;

void AddBuiltinRenderPathResources(PlayerDataDescription& description);
