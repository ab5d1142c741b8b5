// The delayed-call manager stores nothing of its own: its body is the global manager's, under
// a root named after its class.
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"

template <class TransferFunction>
void DelayedCallManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
KV_IMPLEMENT_OBJECT_TRANSFER(DelayedCallManager)
