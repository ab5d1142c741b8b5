#pragma once
// A GI system's albedo and emission images: every renderer and terrain of the system drawn with its
// materials' meta passes into a render texture, placed by its lightmap rectangle, read back and
// post-processed (empty border texels filled by dilation, then halved) into the layout the kit
// samples. Main thread, with the main thread's graphics device.
#include <cstddef>
#include <cstdint>
#include <vector>

class Material;
class MeshRenderer;
class Object;
struct GIChartMap;

// One renderer (or terrain) of the system, in the order the material updates list them.
struct GIMetaInstance
{
    int32_t instanceID = 0;
    // Scale x, scale y, offset x, offset y of the instance's dynamic lightmap rectangle in the system.
    float lightmapST[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    // The terrain texture property's scale and offset (1, 1 and 0, 0 for renderers).
    float textureScale[2] = {1.0f, 1.0f};
    float textureOffset[2] = {0.0f, 0.0f};
};

// Flags of the images: albedo is drawn with kGIMetaAlbedo, emission with kGIMetaRealtimeEmission,
// or with kGIMetaBakedEmission as well when baked emission is wanted too.
enum GIMetaFlags : uint32_t
{
    kGIMetaAlbedo = 1,
    kGIMetaRealtimeEmission = 2,
    kGIMetaBakedEmission = 4,
    // The vertices are placed by the static lightmap rectangle instead of the dynamic one.
    kGIMetaStaticLightmapLayout = 8,
};

// The live object of the identifier, never loaded; the typed forms only for exactly that class.
Object* FindObjectByInstanceID(int32_t instanceID);
MeshRenderer* FindMeshRendererByInstanceID(int32_t instanceID);
// A terrain (class 218); the GI reaches it only through the terrain interface.
Object* FindTerrainByInstanceID(int32_t instanceID);

// The last pass of the material's active sub-shader whose light mode is "META"; -1 for none.
int32_t FindMetaPass(Material& material);

// Draws width x height texels and writes them (RGBA bytes) into destination, or, with
// postProcess, the result of `dilations` dilations and `halvings` halvings; false when nothing
// was written. The albedo form needs a real graphics device and logs the error otherwise.
bool RenderGIAlbedo(int32_t width, int32_t height, const std::vector<GIMetaInstance>& instances, uint8_t* destination,
                    int32_t halvings, int32_t dilations, uint32_t flags, bool postProcess, const GIChartMap* chartMap);
bool RenderGIEmission(int32_t width, int32_t height, const std::vector<GIMetaInstance>& instances,
                      uint8_t* destination, int32_t halvings, int32_t dilations, uint32_t flags, bool postProcess,
                      const GIChartMap* chartMap);

// The post-processing steps on texels of 4 bytes (R, G, B, A); a texel is covered when A is not 0.
// Dilation writes, into target, each covered texel unchanged and each uncovered texel with a
// covered neighbour (of the same chart, when a chart map of the image's size is given) as their
// alpha-weighted average; other texels of target keep what they held.
void DilateGIImage(const uint8_t* source, uint8_t* target, int32_t width, int32_t height, const GIChartMap* chartMap);
// 2 x 2 box filter in place: width / 2 x height / 2 texels, a last odd row or column dropped.
void HalveGIImage(uint8_t* texels, int32_t& width, int32_t& height);
// Dilations, then halvings, on a copy of the image; width x height x 4 bytes of the result
// (the reduced size) go to destination.
void PostProcessGIImage(const uint8_t* image, int32_t width, int32_t height, uint8_t* destination, int32_t halvings,
                        int32_t dilations, const GIChartMap* chartMap);
// Alpha, red, green, blue texels into red, green, blue, alpha.
void ReorderARGBToRGBA(uint8_t* texels, size_t texelCount);
