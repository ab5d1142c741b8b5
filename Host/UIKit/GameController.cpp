/*
 * Hands out one process-wide list, empty at first, for callers to edit in place.
 */
#include "Host/UIKit/GameController.h"

namespace uikit
{

std::vector<std::shared_ptr<GameController>>& GameController::Controllers()
{
    static std::vector<std::shared_ptr<GameController>> controllers;
    return controllers;
}

} // namespace uikit
