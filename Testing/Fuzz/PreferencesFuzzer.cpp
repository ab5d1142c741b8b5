// Preferences files: the input is a preferences file whose last four bytes are replaced by the
// checksum of the rest, so that the entries behind the checksum get read too. The store reads
// the file when it is made; a damaged file is moved aside.
#include <cstring>
#include <fstream>

#include "Runtime/Player/Preferences/UserDefaults.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    std::vector<uint8_t> file(data, data + size);
    if (file.size() >= sizeof(uint32_t))
    {
        const size_t bodySize = file.size() - sizeof(uint32_t);
        const uint32_t checksum = UserDefaults::ComputeFileChecksum(file.data(), bodySize);
        std::memcpy(file.data() + bodySize, &checksum, sizeof(checksum));
    }
    const std::string path = GetFuzzScratchFolder() + "/input.kvprefs";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    UserDefaults preferences(path);
    (void)preferences.Contains("");
    return 0;
}
