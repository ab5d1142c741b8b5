#pragma once
// The bodies of the global and level manager bases, for the transfer files of every manager
// class (each calls its base's body first): a "Base" node typed after the base around Object's
// empty field list.
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

template <class TransferFunction>
void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template <class TransferFunction>
void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
