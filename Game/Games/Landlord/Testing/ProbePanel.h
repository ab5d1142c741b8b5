#pragma once
// A panel that writes what it hears into `g_Heard` as "name:notification", with "=n" for a boxed
// 32-bit argument; it may post one more name from inside its first notification.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Games/Landlord/NotifyCenter.h"

namespace Landlord::Testing
{
inline std::vector<std::string> g_Heard;

class ProbePanel final : public PanelBase
{
    KV_CLASS(ProbePanel, PanelBase)
public:
    std::string Name;
    std::vector<std::string> Wanted;
    std::string Inner;
    std::function<void()> Then; // run once, after the first notification it hears
    std::string GetPanelName() override { return Name; }
    void GetNotificationNames() override { NameList.insert(NameList.end(), Wanted.begin(), Wanted.end()); }
    void OnNotification(std::string_view name, sr::Object* argument) override
    {
        const std::optional<int32_t> value = UnboxArgument<int32_t>(argument);
        g_Heard.push_back(Name + ":" + std::string(name) + (value ? "=" + std::to_string(*value) : ""));
        Arguments.push_back(sr::Ref<sr::Object>(argument));
        if (!Inner.empty())
            NotifyCenter::Post(std::exchange(Inner, std::string()));
        if (Then)
            std::exchange(Then, nullptr)();
    }
    sr::Vector<sr::Ref<sr::Object>> Arguments;
};
} // namespace Landlord::Testing
