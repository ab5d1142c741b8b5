// Procedural material packages: the input is a graph package as an archive stores it. It is read;
// a package that reads is pushed to the kit's linker with every output of its graphs selected
// and linked, and the linked data opened by the kit's engine, its outputs pushed, generated and
// taken. What generates must be an image with both sides.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Host/ProceduralMaterialKit/ProceduralMaterialKit.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

namespace kit = ProceduralMaterialKit;

namespace
{
// Outputs of up to 4096 x 4096 pixels are legitimate but only take time: the same steps over more
// pixels, seconds an output under the sanitizers. A settable output size is cut to 512 a side.
constexpr uint32_t kMaxFuzzOutputSizeLog2 = 9;

void LimitOutputSize(kit::Handle* handle)
{
    kit::InputDescription description{};
    for (uint32_t index = 0; kit::HandleGetInputDescription(handle, index, &description) == kit::kOk; ++index)
    {
        if (description.kind != kit::kInputInteger2 || !description.name || std::strcmp(description.name, "$outputsize") != 0)
            continue;
        uint32_t size[2];
        std::memcpy(size, description.value, sizeof size);
        size[0] = std::min(size[0], kMaxFuzzOutputSizeLog2);
        size[1] = std::min(size[1], kMaxFuzzOutputSizeLog2);
        kit::HandlePushSetInput(handle, 0, index, description.kind, size, 0);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    std::vector<kit::PackageGraph> graphs;
    if (!kit::ParsePackage(data, size, graphs))
        return 0;
    kit::LinkerContext* linker = nullptr;
    kit::LinkerHandle* linkerHandle = nullptr;
    if (kit::LinkerContextInit(&linker, kit::kLinkerApiVersion, kit::kLinkerContextNumber) != kit::kOk)
        std::abort();
    kit::LinkerHandleInit(&linkerHandle, linker);
    std::vector<uint32_t> uids;
    if (kit::LinkerHandlePushAssemblyMemory(linkerHandle, reinterpret_cast<const char*>(data), size) == kit::kOk)
        for (const kit::PackageGraph& graph : graphs)
            for (const kit::PackageOutput& output : graph.outputs)
                if (kit::LinkerHandleSelectOutputs(linkerHandle, kit::kSelectOutput, output.uid) == kit::kOk)
                    uids.push_back(output.uid);
    const uint8_t* linked = nullptr;
    size_t linkedSize = 0;
    if (!uids.empty() && kit::LinkerHandleLink(linkerHandle, &linked, &linkedSize) == kit::kOk)
    {
        kit::Context* context = nullptr;
        kit::ContextInit(&context, nullptr, kit::kEngineApiVersion);
        kit::ContextSetCallback(context, kit::kCallbackMalloc,
                                reinterpret_cast<void*>(&ProceduralMaterialSystem::OnMalloc));
        kit::ContextSetCallback(context, kit::kCallbackFree, reinterpret_cast<void*>(&ProceduralMaterialSystem::OnFree));
        kit::Handle* handle = nullptr;
        if (kit::HandleInit(&handle, context, linked, linkedSize) == kit::kOk)
        {
            LimitOutputSize(handle);
            kit::HandlePushOutputs(handle, kit::kPushOutputsFlags, uids.data(), uint32_t(uids.size()), 0);
            kit::HandleStart(handle);
            for (uint32_t index = 0; index < kit::HandleGetOutputCount(handle); ++index)
            {
                kit::OutputDescription description{};
                if (kit::HandleGetOutputDescription(handle, index, &description) != kit::kOk)
                    continue;
                kit::ImageData image{};
                if (kit::HandleGetOutputs(handle, description.uid, &image) == kit::kOk && image.pixels &&
                    (image.width == 0 || image.height == 0))
                    std::abort();
                ProceduralMaterialSystem::OnFree(image.pixels);
            }
            kit::HandleRelease(handle);
        }
        kit::ContextRelease(context);
    }
    kit::LinkerHandleRelease(linkerHandle);
    kit::LinkerContextRelease(linker);
    return 0;
}
