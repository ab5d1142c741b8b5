#pragma once
// The login screen's prefab in the built-in resources: the panel's root with the top (the
// service button), the centre (the login view's account and password inputs and remember toggle,
// the register view's inputs, each view with its effect) and the bottom (the login button bar
// and the register bar), the click-effect template and the label, named as
// `GameHall::UI::Names` says so that `LoginPanel` finds them. It uses the hall frame's scripts,
// art and font of the same file; the input field and toggle classes must be among its scripts.
#include "Content/Demo/UiSceneWriter.h"

namespace HallContent
{
// The sprites of the file the panel draws with, by the names they were written under.
struct LoginPanelArt
{
    const char* panelSprite;
};

void AddLoginPanelPrefab(UiContent::UiSceneWriter& writer, const LoginPanelArt& art);
} // namespace HallContent
