#pragma once
// The baccarat views' log tag; their child, text, replay, sound and click helpers are the tables'
// shared ones. Main thread.
#include "Game/Core/Common/ViewUtil.h"

namespace Baccarat
{
// The tag of the table's log lines.
inline constexpr const char* kBaccaratLogTag = "Baccarat";

using GameCore::BindClick;
using GameCore::FindChildComponentLogged;
using GameCore::FindChildLogged;
using GameCore::FindChildObjectLogged;
using GameCore::LogMissingComponent;
using GameCore::PlayEffect;
using GameCore::Replay;
using GameCore::SetActiveIfDifferent;
using GameCore::ShowText;
} // namespace Baccarat
