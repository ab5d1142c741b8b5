#include "Runtime/Textures/Procedural/ProceduralMaterialReload.h"

void ReloadProceduralMaterials(bool, bool)
{
}
