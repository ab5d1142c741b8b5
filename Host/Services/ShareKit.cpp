#include "Host/Services/ShareKit.h"

#include <algorithm>

namespace services::share
{

ShareKit& ShareKit::Shared()
{
    static ShareKit* const kit = new ShareKit;
    return *kit;
}

void ShareKit::GetUserInfo(int32_t platform, const void*, Completion completion)
{
    std::lock_guard lock(m_Lock);
    m_Requests.push_back({"getUserInfo", platform, std::nullopt});
    m_Queued.push_back(std::move(completion));
}

void ShareKit::CancelAuthorize(int32_t platform, Completion completion)
{
    std::lock_guard lock(m_Lock);
    m_Requests.push_back({"cancelAuth", platform, std::nullopt});
    m_Queued.push_back(std::move(completion));
}

void ShareKit::SetMenuPlatforms(std::vector<int32_t> platforms)
{
    std::lock_guard lock(m_Lock);
    m_MenuPlatforms = std::move(platforms);
}

void ShareKit::ShowShareMenu(ShareMessage message, std::function<void(int32_t)> onSelected)
{
    std::lock_guard lock(m_Lock);
    m_MenuMessage = std::move(message);
    m_MenuSelected = std::move(onSelected);
}

void ShareKit::Share(int32_t platform, ShareMessage message, const void*, Completion completion)
{
    std::lock_guard lock(m_Lock);
    m_Requests.push_back({"share", platform, std::move(message)});
    m_Queued.push_back(std::move(completion));
}

void ShareKit::RegisterApp(Registration registration)
{
    std::lock_guard lock(m_Lock);
    m_Registrations.push_back(std::move(registration));
}

bool ShareKit::HandleOpenURL(const std::string& url)
{
    std::lock_guard lock(m_Lock);
    m_HandledURLs.push_back(url);
    return true;
}

std::vector<Registration> ShareKit::Registrations()
{
    std::lock_guard lock(m_Lock);
    return m_Registrations;
}

std::vector<std::string> ShareKit::HandledURLs()
{
    std::lock_guard lock(m_Lock);
    return m_HandledURLs;
}

bool ShareKit::HasBundleImage(const std::string& name)
{
    std::lock_guard lock(m_Lock);
    return std::find(m_BundleImages.begin(), m_BundleImages.end(), name) != m_BundleImages.end();
}

std::vector<ShareKit::Request> ShareKit::Requests()
{
    std::lock_guard lock(m_Lock);
    return m_Requests;
}

std::vector<int32_t> ShareKit::MenuPlatforms()
{
    std::lock_guard lock(m_Lock);
    return m_MenuPlatforms;
}

std::optional<ShareMessage> ShareKit::MenuMessage()
{
    std::lock_guard lock(m_Lock);
    return m_MenuMessage;
}

bool ShareKit::RunNext(const Result& result, const std::optional<Error>& error)
{
    Completion completion;
    {
        std::lock_guard lock(m_Lock);
        if (m_Queued.empty())
            return false;
        completion = std::move(m_Queued.front());
        m_Queued.erase(m_Queued.begin());
    }
    if (completion)
        completion(result, error);
    return true;
}

bool ShareKit::PickMenuPlatform(int32_t platform)
{
    std::function<void(int32_t)> selected;
    {
        std::lock_guard lock(m_Lock);
        if (!m_MenuSelected)
            return false;
        selected = std::move(m_MenuSelected);
        m_MenuSelected = nullptr;
    }
    selected(platform);
    return true;
}

void ShareKit::AddBundleImage(std::string name)
{
    std::lock_guard lock(m_Lock);
    m_BundleImages.push_back(std::move(name));
}

void ShareKit::Reset()
{
    std::lock_guard lock(m_Lock);
    m_Requests.clear();
    m_Queued.clear();
    m_MenuPlatforms.clear();
    m_MenuMessage.reset();
    m_MenuSelected = nullptr;
    m_BundleImages.clear();
    m_Registrations.clear();
    m_HandledURLs.clear();
}

} // namespace services::share
