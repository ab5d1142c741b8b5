#pragma once
// A field that remembers whether a read found it. The binary read kinds always visit it; the
// checked read visits it only when the stored layout has the field, so a body can tell a field
// that is absent from the data from one stored with its default value. Its stored form and its
// type tree are those of the wrapped value.
#include "Runtime/Serialize/Transfer/SerializeTraits.h"

template <class T>
struct StoredField
{
    T value{};
    bool present = false;

    static const char* GetTypeString() { return SerializeTraits<T>::GetTypeString(); }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        present = true;
        SerializeTraits<T>::Transfer(value, transfer);
    }
};
