#pragma once
// The one controller of a table game while the player sits at its table: made on first use
// (through `GameBase::Create`, so its `OnCreate` runs), dropped when the table is left, so the
// next table gets a fresh one.
#include "Game/Core/Data/GameBase.h"

namespace GameTables
{
template<class Controller>
class SharedController
{
public:
    static sr::Ref<Controller> Get()
    {
        sr::StaticRef<Controller>& instance = Slot();
        if (!instance)
            instance = GameCore::GameBase::Create<Controller>();
        return instance.Get();
    }
    // Detaches the controller from the room and empties the slot.
    static void Exit(Controller& controller)
    {
        controller.GameCore::GameBase::Exit();
        Slot() = nullptr;
    }

private:
    static sr::StaticRef<Controller>& Slot()
    {
        static sr::StaticRef<Controller> instance;
        return instance;
    }
};
} // namespace GameTables
