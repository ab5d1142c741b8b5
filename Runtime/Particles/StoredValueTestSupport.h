#pragma once
// Tests only: a root record holding one value under "value", so that a property's or a module's
// stored form can be written, read and described on its own.
template <class T>
struct StoredValueHolder
{
    static constexpr const char* kClassName = "Holder";
    T value{};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
};
