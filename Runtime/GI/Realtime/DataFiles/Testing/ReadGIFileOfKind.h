/*
 * Pairs each file kind with its reader and object type, so callers can handle all the kinds
 * through one untyped visitor call.
 */
#pragma once
// Runs the reader of a kind, shows its result (null on failure) to the visitor and releases it:
// for the tests and the fuzz target that walk every kind alike.
#include <string_view>

#include "Runtime/GI/Realtime/DataFiles/GIDataFiles.h"

template <typename Visitor>
bool ReadGIFileOfKind(GIDataFileKind kind, std::string_view folder, const Hash128& hash, Visitor visit)
{
    // The typed null pointer of each case fixes the type of object, a copy local to the lambda
    // that the reader fills through its address. The visitor runs before the release, on failure
    // too, and must not keep the pointer.
    auto run = [&](auto reader, auto* object) {
        const bool read = reader(&object, folder, hash);
        visit(static_cast<const void*>(object));
        ReleaseGIData(object);
        return read;
    };
    switch (kind)
    {
        case GIDataFileKind::kInputWorkspace:
            return run(ReadInputWorkspaceFile, static_cast<gikit::InputWorkspace*>(nullptr));
        case GIDataFileKind::kVisibilityData:
            return run(ReadVisibilityDataFile, static_cast<GIVisibilityData*>(nullptr));
        case GIDataFileKind::kMaterialData:
            return run(ReadMaterialDataFile, static_cast<gikit::ClusterAlbedoWorkspaceMaterialData*>(nullptr));
        case GIDataFileKind::kRadSystemCore:
            return run(ReadRadSystemCoreFile, static_cast<gikit::RadSystemCore*>(nullptr));
        case GIDataFileKind::kRGBXTexture:
            return run(ReadRGBXTextureFile, static_cast<gikit::GeoRGBXTexture*>(nullptr));
        case GIDataFileKind::kChartMap:
            return run(ReadChartMapFile, static_cast<GIChartMap*>(nullptr));
        case GIDataFileKind::kProbeSetCore:
            return run(ReadProbeSetCoreFile, static_cast<gikit::RadProbeSetCore*>(nullptr));
        case GIDataFileKind::kProbeSetPositions:
            return run(ReadProbeSetPositionsFile, static_cast<ProbeSetPositions*>(nullptr));
    }
    // A value outside the listed kinds ends here, with the visitor not called.
    return false;
}
