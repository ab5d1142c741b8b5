/*
 * Maps a name to a file in the main bundle's catalog folder and reads it whole; a missing bundle,
 * a refused name or an unopenable file gives null.
 */
#include "Host/UIKit/DataAsset.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Host/UIKit/Bundle.h"

namespace uikit
{
namespace
{
// A name is a relative path of non-empty components, none of them "." or "..", so that no name
// reaches a file outside the catalog.
bool IsCatalogName(const std::string& name)
{
    if (name.empty() || name.front() == '/')
        return false;
    size_t start = 0;
    // Runs for start == size() too, so a trailing slash is refused: "a/" reaches start 2 and an
    // empty component.
    while (start <= name.size())
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string component = name.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

std::shared_ptr<const DataAsset> DataAsset::WithName(const std::string& name)
{
    const Bundle* bundle = Bundle::Main();
    if (!bundle || !IsCatalogName(name))
        return nullptr;
    // Joining an absolute name would discard the folders before it, hence the check above.
    const std::filesystem::path path = std::filesystem::path(bundle->Path()) / kCatalogFolder / name;
    // With an error code, a failed lookup gives false instead of throwing.
    std::error_code status;
    if (!std::filesystem::is_regular_file(path, status))
        return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return nullptr;
    // The extra parentheses keep this from declaring a function.
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return nullptr;
    return std::make_shared<const DataAsset>(std::move(data));
}

} // namespace uikit
