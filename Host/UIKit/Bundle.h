#pragma once
// A folder standing in for the application bundle: its resources and its property list
// "Info.plist" (in the text form of PropertyList).
#include <optional>
#include <string>

#include "Host/UIKit/PropertyList.h"

namespace uikit
{

// Property list keys the application shell reads.
namespace InfoKey
{
inline constexpr const char* kStatusBarHidden = "UIStatusBarHidden";
inline constexpr const char* kStatusBarStyle = "UIStatusBarStyle";
inline constexpr const char* kSupportedInterfaceOrientations = "UISupportedInterfaceOrientations";
inline constexpr const char* kLaunchStoryboardName = "UILaunchStoryboardName";
inline constexpr const char* kLoadingActivityIndicatorStyle = "Kolvi_LoadingActivityIndicatorStyle";
} // namespace InfoKey

class Bundle
{
public:
    static constexpr const char* kInfoFileName = "Info.plist";

    // Null, with `error` saying what is wrong, when the folder does not exist or its Info.plist
    // is missing, unreadable or malformed.
    static std::optional<Bundle> Open(const std::string& folder, std::string& error);

    const std::string& Path() const { return m_Path; }
    const PropertyList& InfoDictionary() const { return m_Info; }
    // The path of the regular file "<name>.<type>" (or "<name>" for an empty type) in the
    // bundle folder, or an empty text when there is none.
    std::string PathForResource(const std::string& name, const std::string& type) const;

    // The main bundle, or null until one is set.
    static const Bundle* Main();
    static void SetMain(std::optional<Bundle> bundle);

private:
    Bundle(std::string path, PropertyList info) : m_Path(std::move(path)), m_Info(std::move(info)) {}

    std::string m_Path;
    PropertyList m_Info;
};

} // namespace uikit
