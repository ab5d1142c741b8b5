// Pictures through the engine's image loading: the input is a PNG or JPEG file's bytes (or any
// other), loaded into a texture as a script's LoadImage and a download's texture are.
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
    (void)LoadMemoryBufferIntoTexture(*texture, data, size, false, false);
    Object::DestroySingle(texture);
    return 0;
}
