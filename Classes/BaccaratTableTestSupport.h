#pragma once
// Tests only: where a finger finds the baccarat table's bet areas in the shell's window, and the
// demo's guest named so the table takes its touches.
#include <cstdint>
#include <optional>
#include <string>

#include "Classes/TableBundleTestSupport.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Host/UIKit/Screen.h"
#include "ScriptAPI/Rendering/Settings.h"
#include "ScriptAPI/ScriptTypes.h"

// The window point over a bet area's centre, through the main camera; none while the table or
// the camera is not up.
inline std::optional<uikit::Point> BaccaratAreaPoint(int32_t area)
{
    Baccarat::BaccaratTableView* table = Baccarat::BaccaratTableView::Current();
    const sr::Ref<KolviEngine::Camera> camera = KolviEngine::Camera::get_main();
    const sr::Ref<KolviEngine::Transform> areaObject =
        table ? table->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(
                    Baccarat::BaccaratTableView::kAreaPrefix + std::to_string(area))))
              : nullptr;
    if (!camera || !areaObject)
        return std::nullopt;
    const KolviEngine::Vector3 screen = camera->WorldToScreenPoint(areaObject->get_position());
    const double width = KolviEngine::Screen::get_width(), height = KolviEngine::Screen::get_height();
    const uikit::Size bounds = uikit::Screen::Main().Bounds().size;
    return uikit::Point{screen.x * bounds.width / width, bounds.height - screen.y * bounds.height / height};
}

// The demo room's user records carry no nickname, and the table takes touches only from a named
// own player: the guest is named as a hall login names it.
inline void NameTheGuest()
{
    if (const sr::Ref<GameCore::IUserInfo> guest = GameCore::UserList::get_Instance()->GetUser(kDemoGuestUserId))
        guest->set_NickName(sr::String::FromUtf8("Guest"));
}
