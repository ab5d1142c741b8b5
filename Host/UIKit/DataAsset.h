#pragma once
// A named data asset of the application's asset catalog. The catalog is the main bundle's folder
// "Assets": the asset "images/logo" is the regular file "Assets/images/logo". An asset is read
// whole when it is made and its data never changes afterwards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace uikit
{

class DataAsset
{
public:
    static constexpr const char* kCatalogFolder = "Assets";

    // The asset of that name, or null when there is no main bundle, no such file or the name
    // would leave the catalog (an empty, absolute or ".." component).
    static std::shared_ptr<const DataAsset> WithName(const std::string& name);

    const std::vector<uint8_t>& Data() const { return m_Data; }

    explicit DataAsset(std::vector<uint8_t> data) : m_Data(std::move(data)) {}

private:
    std::vector<uint8_t> m_Data;
};

} // namespace uikit
