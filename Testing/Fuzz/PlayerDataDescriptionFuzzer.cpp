// Player data descriptions (the content tool's ".kvdata" text): the input is a description,
// parsed against the player's field table; one that parses is built into its files in memory.
#include "Content/PlayerDataDescriptionFile.h"
#include "Content/Tool/PlayerFields.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    PlayerDataDescription description;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (ParsePlayerDataDescription(text, description, GetPlayerDataFields()).empty())
        BuildPlayerDataFiles(description);
    return 0;
}
