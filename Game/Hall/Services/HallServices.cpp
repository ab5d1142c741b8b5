/*
 * Keeps the hall's installed services and routes the game core's calls to them. The connection and
 * the web service sit in holders that their setters fill and their getters read. The tip panel and
 * the hall interface instead go through tables of function pointers copied in by `InstallLive`.
 * Every call tests its own pointer first, so a table may be partly filled, and installing an empty
 * one puts the fallbacks back. All of this state is process-wide and is not locked here.
 */
#include "Game/Hall/Services/HallServices.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/Services/AppRoot.h"
#include "Game/Platform/Threads/PlatformLog.h"

namespace GameHall
{
namespace
{
// A function-local static is built on first use, so a caller running during static initialisation
// still finds a constructed reference.
sr::StaticRef<HallConnection>& InstalledClient()
{
    static sr::StaticRef<HallConnection> client;
    return client;
}
sr::StaticRef<HallWebService>& InstalledWebService()
{
    static sr::StaticRef<HallWebService> service;
    return service;
}
TipPanel::Tip g_CurrentTip;
int32_t g_TipsShown = 0;
int32_t g_TipsHidden = 0;
TipPanel::Live g_LiveTip;
HallInterface::Live g_LiveInterface;
} // namespace

KV_REFLECT(HallConnection, "Kolvi.Game.Hall", "HallConnection", GameCore::kGameAssembly) {}

sr::Ref<HallConnection> HallConnection::get_Instance()
{
    // The quitting test comes first, so an installed client is hidden as well once the application
    // shuts down.
    return AppRoot::IsQuitting() ? nullptr : sr::Ref<HallConnection>(InstalledClient());
}

void HallConnection::SetInstance(sr::Ref<HallConnection> client)
{
    InstalledClient() = std::move(client);
}

KV_REFLECT(HallWebService, "Kolvi.Game.Hall", "HallWebService", GameCore::kGameAssembly)
{
    KV_F(ShareAddress);
}

sr::Ref<HallWebService> HallWebService::get_Instance()
{
    return InstalledWebService();
}

void HallWebService::SetInstance(sr::Ref<HallWebService> service)
{
    InstalledWebService() = std::move(service);
}

void HallWebService::RequestA(sr::Object* replyTarget)
{
    if (const sr::Ref<HallWebService> service = get_Instance())
        service->StartRequestA(replyTarget);
}

void HallWebService::RequestB(sr::Object* replyTarget)
{
    if (const sr::Ref<HallWebService> service = get_Instance())
        service->StartRequestB(replyTarget);
}

void TipPanel::InstallLive(Live live)
{
    g_LiveTip = live;
}

void TipPanel::Show(sr::String* text, bool flag1, bool flag2, bool flag3, float seconds)
{
    // Recorded before forwarding, so `Current` already gives this tip while the live panel runs. A
    // null text is recorded as an empty string but forwarded as null.
    g_CurrentTip = {text ? text->ToUtf8() : std::string(), flag1, flag2, flag3, seconds};
    ++g_TipsShown;
    if (g_LiveTip.show)
        g_LiveTip.show(text, flag1, flag2, flag3, seconds);
    else
        GamePlatform::WriteLog(GamePlatform::LogLevel::Info, "TipPanel", g_CurrentTip.text);
}

void TipPanel::ShowFor(sr::String* text, float seconds)
{
    Show(text, false, true, false, seconds);
}

void TipPanel::ShowPersistent(sr::String* text)
{
    // Recorded with the hide flag off and 0 seconds, which in the record tells it from a `ShowFor`
    // tip.
    g_CurrentTip = {text ? text->ToUtf8() : std::string(), false, false, false, 0};
    ++g_TipsShown;
    if (g_LiveTip.showPersistent)
        g_LiveTip.showPersistent(text);
    else
        GamePlatform::WriteLog(GamePlatform::LogLevel::Info, "TipPanel", g_CurrentTip.text);
}

void TipPanel::Hide()
{
    // Counts calls, even with nothing showing. The last tip stays readable through `Current` after
    // a hide.
    ++g_TipsHidden;
    if (g_LiveTip.hide)
        g_LiveTip.hide();
}

const TipPanel::Tip& TipPanel::Current()
{
    return g_CurrentTip;
}

int32_t TipPanel::ShownCount()
{
    return g_TipsShown;
}

int32_t TipPanel::HiddenCount()
{
    return g_TipsHidden;
}

void HallInterface::InstallLive(Live live)
{
    g_LiveInterface = live;
}

void HallInterface::Restart()
{
    if (g_LiveInterface.restart)
        g_LiveInterface.restart();
    else
        GamePlatform::WriteLog(GamePlatform::LogLevel::Error, "HallInterface", "no application root: no restart");
}

void HallInterface::StartCountdown(KolviEngine::UI::Text* label, int32_t seconds, std::function<void()> onFinished)
{
    // Without a live countdown `onFinished` is dropped and not called, so a caller must not rely
    // on it before the application root is installed.
    if (g_LiveInterface.countdown)
        g_LiveInterface.countdown(label, seconds, std::move(onFinished));
    else
        GamePlatform::WriteLog(GamePlatform::LogLevel::Error, "HallInterface", "no application root: no countdown");
}
} // namespace GameHall
