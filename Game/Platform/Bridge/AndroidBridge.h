#pragma once
// The bridge to the Android side's native code. This build is the iPhone player, where its
// requests reach nothing: it holds no launch text (unless a test hands it one) and installs no
// package (the request is logged and recorded). Main thread only.
#include <optional>
#include <string>
#include <vector>

namespace GamePlatform {

class AndroidBridge
{
public:
    static constexpr const char* kTag = "AndroidBridge";

    static AndroidBridge& get_Instance();
    // The text another application launched the game with; none on this build.
    std::optional<std::u16string> GetLaunchText() const { return m_LaunchText; }
    void InstallPackage(const std::string& path);

    // Tests: the launch text the Android side would hand over, and the packages asked for.
    void SetLaunchText(std::optional<std::u16string> text) { m_LaunchText = std::move(text); }
    const std::vector<std::string>& InstallRequests() const { return m_InstallRequests; }
    void ClearInstallRequests() { m_InstallRequests.clear(); }

private:
    std::optional<std::u16string> m_LaunchText;
    std::vector<std::string> m_InstallRequests;
};

} // namespace GamePlatform
