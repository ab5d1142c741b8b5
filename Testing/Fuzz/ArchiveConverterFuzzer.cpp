// The archive converter fed in pieces, as a download delivers them: the input is the archive
// stream. The pieces grow through a fixed cycle of sizes so that headers, block tables and
// blocks all get split at many places; the converted output is then opened and read.
#include "Runtime/Files/Archive/ArchiveFuzzSupport.h"
#include "Runtime/Files/Bundles/ConverterTestSupport.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    constexpr const char* kOutput = "mem:/fuzz/converted.kolvi3d";
    constexpr size_t kPieceSizes[] = {1, 13, 7, 512, 3, 4096, 65536};
    bool converted = false;
    {
        OutputChoosingListener listener(kOutput, kCompressionLz4, 0x20000);
        ArchiveStorageConverter converter(&listener, false);
        int result = 1;
        size_t piece = 0;
        for (size_t position = 0; position < size && result >= 0; ++piece)
        {
            const size_t length = std::min(kPieceSizes[piece % std::size(kPieceSizes)], size - position);
            result = converter.Feed(data + position, length);
            position += length;
        }
        uint32_t crc = 0;
        converted = result >= 0 && converter.Finish(&crc);
    }
    if (converted)
        ExerciseArchiveReader(kOutput);
    return 0;
}
