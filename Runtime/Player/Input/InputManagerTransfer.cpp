// The input manager's stored form, version 2: the axis definitions ("InputAxis", version 3)
// with their buttons stored by key name. The checked read of version 1 data adds the "Submit"
// and "Cancel" axes that such data lacked. The remap kind has no references to visit; it only
// refreshes the axes' cached name hashes.
#include <type_traits>

#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/Managers/StoredField.h"

namespace
{
constexpr uint32_t kInputSettingMetaFlags = 0x800;
constexpr int32_t kVersion = 2;
constexpr int32_t kAxisVersion = 3;
constexpr int32_t kLastWithoutSubmitAndCancelVersion = 1;

// A button as its key name; a button the stored data lacks keeps its code.
template <class TransferFunction>
void TransferButton(TransferFunction& transfer, int32_t& code, const char* name)
{
    if constexpr (TransferFunction::kIsReading)
    {
        StoredField<std::string> stored;
        transfer.Transfer(stored, name, kInputSettingMetaFlags);
        if (stored.present)
            code = StringToKey(stored.value);
    }
    else
    {
        std::string stored = KeyToString(code);
        transfer.Transfer(stored, name, kInputSettingMetaFlags);
    }
}
} // namespace

template <class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kAxisVersion);
    if constexpr (!std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(descriptiveName, "descriptiveName");
        transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
        TransferButton(transfer, negativeButton, "negativeButton");
        TransferButton(transfer, positiveButton, "positiveButton");
        TransferButton(transfer, altNegativeButton, "altNegativeButton");
        TransferButton(transfer, altPositiveButton, "altPositiveButton");
        transfer.Transfer(gravity, "gravity");
        transfer.Transfer(dead, "dead");
        transfer.Transfer(sensitivity, "sensitivity", kInputSettingMetaFlags);
        transfer.Transfer(snap, "snap");
        transfer.Transfer(invert, "invert");
        transfer.Align();
        transfer.Transfer(type, "type", kInputSettingMetaFlags);
        transfer.Transfer(axis, "axis");
        transfer.Transfer(joyNum, "joyNum");
    }
    SetName(m_Name);
}

template <class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Axes, "m_Axes", kInputSettingMetaFlags);
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        if (transfer.IsVersionAtMost(kLastWithoutSubmitAndCancelVersion))
            AddSubmitAndCancelAxes();
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(InputManager)
