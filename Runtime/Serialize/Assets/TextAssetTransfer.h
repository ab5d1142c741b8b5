#pragma once
// The transfer body of TextAsset, for the bodies of its subclasses (scripts, shaders) too.
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"

template <class TransferFunction>
void TextAsset::Transfer(TransferFunction& transfer)
{
    constexpr uint32_t kScriptFlags = 0x4000001;
    constexpr uint32_t kPathNameFlags = 0x1;
    Super::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kScriptFlags);
    transfer.Transfer(m_PathName, "m_PathName", kPathNameFlags);
}
