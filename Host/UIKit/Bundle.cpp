/*
 * Opens a folder as a bundle by checking the folder and its Info.plist, reading the text whole and
 * handing it to PropertyList::Parse. One bundle can be installed as the process's main one.
 */
#include "Host/UIKit/Bundle.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace uikit
{

namespace
{
std::optional<Bundle>& MainBundle()
{
    static std::optional<Bundle> bundle;
    return bundle;
}
} // namespace

std::optional<Bundle> Bundle::Open(const std::string& folder, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code status;
    if (!fs::is_directory(folder, status))
    {
        error = "Bundle folder \"" + folder + "\" does not exist";
        return std::nullopt;
    }
    const fs::path infoPath = fs::path(folder) / kInfoFileName;
    if (!fs::is_regular_file(infoPath, status))
    {
        error = "Bundle \"" + folder + "\" has no " + kInfoFileName;
        return std::nullopt;
    }
    std::ifstream file(infoPath, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    // Only the input stream is checked: inserting an empty file sets the failure flag on contents,
    // and an empty property list is valid.
    if (!file || file.bad())
    {
        error = "Cannot read \"" + infoPath.string() + "\"";
        return std::nullopt;
    }
    auto info = PropertyList::Parse(contents.str(), infoPath.string(), error);
    if (!info)
        return std::nullopt;
    return Bundle(folder, std::move(*info));
}

std::string Bundle::PathForResource(const std::string& name, const std::string& type) const
{
    namespace fs = std::filesystem;
    // Without this, an empty name with type "png" would look for a file called ".png".
    if (name.empty())
        return {};
    const fs::path path = fs::path(m_Path) / (type.empty() ? name : name + "." + type);
    std::error_code status;
    return fs::is_regular_file(path, status) ? path.string() : std::string();
}

const Bundle* Bundle::Main()
{
    const auto& bundle = MainBundle();
    return bundle ? &*bundle : nullptr;
}

void Bundle::SetMain(std::optional<Bundle> bundle)
{
    // Passing std::nullopt destroys the current main bundle, so a pointer obtained from Main()
    // must not be kept across this call.
    MainBundle() = std::move(bundle);
}

} // namespace uikit
