#pragma once
// Test support: runs a call and names the class of the script exception it raised ("" for none).
#include <functional>
#include <string>

#include "Host/ScriptRuntime/Core/Exception.h"

namespace sr {

inline std::string RaisedClassName(const std::function<void()>& call, std::string* message = nullptr)
{
    try
    {
        call();
    }
    catch (const ManagedException& e)
    {
        if (message)
            *message = e.Object()->MessageUtf8();
        return GetFullName(*e.Object()->GetClass());
    }
    return "";
}

} // namespace sr
