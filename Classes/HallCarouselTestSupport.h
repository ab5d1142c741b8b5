#pragma once
// What the player tests read off the lobby's game carousel: each icon's game, place, scale and
// grey state, then the centre icon's game, a line each on standard error.
#include <cstdio>
#include <string>

#include "Game/Hall/UI/Lobby/GameCarousel.h"
#include "Game/Hall/UI/Lobby/GameIcon.h"
#include "Game/Hall/UI/Lobby/HallView.h"

// False, with the failure said, without a lobby, a carousel or an icon on a shown slot.
inline bool ReportCarousel(std::string& failure)
{
    const sr::Ref<GameHall::UI::HallView> view = GameHall::UI::HallView::get_Instance();
    const sr::Ref<GameHall::UI::GameCarousel> carousel = view ? view->carousel : nullptr;
    if (!carousel)
    {
        failure = "no carousel";
        return false;
    }
    for (const sr::Ref<GameHall::UI::GameIcon>& icon : carousel->Icons())
    {
        if (!icon)
        {
            failure = "an empty slot";
            return false;
        }
        const KolviEngine::Vector3 at = icon->get_transform()->get_localPosition();
        std::fprintf(stderr, "icon of game %d at x %.0f scale %.1f%s\n", icon->GameId, at.x,
                     icon->get_transform()->get_localScale().x, icon->IsGreyed() ? " greyed" : "");
    }
    std::fprintf(stderr, "centre: game %d\n", carousel->CentreIcon() ? carousel->CentreIcon()->GameId : -1);
    return true;
}
