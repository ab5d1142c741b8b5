// The time manager's stored form: its three settings as "float" nodes marked as project
// settings, after the global manager's part.
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"

namespace
{
constexpr uint32_t kTimeSettingMetaFlags = 0x800;
} // namespace

template <class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep", kTimeSettingMetaFlags);
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep", kTimeSettingMetaFlags);
    transfer.Transfer(m_TimeScale, "m_TimeScale", kTimeSettingMetaFlags);
}
KV_IMPLEMENT_OBJECT_TRANSFER(TimeManager)
