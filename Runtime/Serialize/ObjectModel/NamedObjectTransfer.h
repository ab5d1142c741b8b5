#pragma once
// The transfer bodies of EditorExtension and NamedObject, for their subclasses' bodies too.
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

template <class TransferFunction>
void EditorExtension::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template <class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Name, "m_Name");
}
