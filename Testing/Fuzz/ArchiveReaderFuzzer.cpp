// Archive open and node reads: the input is an archive file of any format.
#include "Runtime/Files/Archive/ArchiveFuzzSupport.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    ExerciseArchiveReader(WriteFuzzInput("input.kolvi3d", data, size).c_str());
    return 0;
}
