#pragma once
// Test and benchmark support of binding: components with many animatable floats named
// "m_Value0", "m_Value1" ..., transferred by one helper.
#include <cstdint>
#include <string>
#include <vector>

namespace bindingtest
{
inline std::string NumberedFieldName(int32_t index)
{
    return "m_Value" + std::to_string(index);
}

// The first count of a component's numbered floats, each under its name (made once, up to the
// largest count asked for).
template <class TransferFunction>
void TransferNumberedFloats(TransferFunction& transfer, float* values, int32_t count)
{
    static std::vector<std::string> names;
    while (int32_t(names.size()) < count)
        names.push_back(NumberedFieldName(int32_t(names.size())));
    for (int32_t i = 0; i < count; ++i)
        transfer.Transfer(values[i], names[size_t(i)].c_str());
}
} // namespace bindingtest
