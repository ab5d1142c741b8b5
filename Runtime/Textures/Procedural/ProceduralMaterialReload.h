#pragma once
// The procedural materials' part of a reload of every texture.

// Unloads and/or regenerates the textures of every procedural material. No procedural material
// exists before the procedural material system lands, so there is nothing to reload yet.
void ReloadProceduralMaterials(bool unload, bool load);
