// The transfer body of the content tests' class, compiled once into the content test executable.
#include "Content/ContentTestObjects.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

template <class TransferFunction>
void ContentTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition");
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Label, "m_Label");
    transfer.Transfer(m_Other, "m_Other");
}
KV_IMPLEMENT_OBJECT_TRANSFER(ContentTestObject)
