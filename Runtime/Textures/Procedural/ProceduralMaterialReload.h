#pragma once
// The procedural materials' part of a reload of every texture.
//
// ReloadProceduralMaterials, run by Texture::ReloadAll through the reload path, unloads baked and
// generated outputs and uploads a baked material again or regenerates every other one whole,
// waiting for the system before and after.

// Waits for the procedural-material system, then, in instance-identifier order, unloads the
// baked or generated textures of every procedural material and/or uploads a baked material's
// textures again or regenerates every other material whole; waits again at the end.
void ReloadProceduralMaterials(bool unload, bool load);
