#pragma once
// The readable C++ name of a type, for the lines the generic helpers write.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace GamePlatform {

template <class T>
std::string TypeName()
{
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                       &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(typeid(T).name());
}

} // namespace GamePlatform
