/*
 * The reload call ignores both flags and returns at once.
 */
#include "Runtime/Textures/Substance/ProceduralMaterialReload.h"

void ReloadProceduralMaterials(bool, bool)
{
}
