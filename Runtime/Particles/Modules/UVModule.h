#pragma once
// The texture sheet animation: each particle's place in a sheet of tilesX x tilesY frames, as a
// fraction of the whole sheet or of one row, running cycles times through a particle's life. The
// geometry turns it into a frame. A render-time step. The geometry job.
#include <cstddef>
#include <cstdint>

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;

enum SheetAnimationType : int32_t
{
    kSheetWholeSheet = 0,
    kSheetSingleRow = 1,
};

class UVModule : public ParticleSystemModule
{
public:
    UVModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "UVModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }
    // animationType to [0, 1]; tiles below 2 to 1; cycles a whole number of at least 1; rowIndex
    // to [0, tilesY - 1]; frameOverTime's scalar to [0, 1].
    void CheckConsistency();

    // frames[i] of [first, end): the sheet position at the particle's age.
    void UpdateRenderData(const ParticleBuffer& buffer, float* frames, size_t first, size_t end);

    MinMaxCurve frameOverTime;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    int32_t animationType = kSheetWholeSheet;
    int32_t rowIndex = 0;
    float cycles = 1.0f;
    // SingleRow: each particle picks its row.
    bool randomRow = true;
};
