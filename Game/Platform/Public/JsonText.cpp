#include "Game/Platform/Public/JsonText.h"

#include <cstdio>

namespace NativeGlue {
namespace {

void AppendJsonString(std::string& out, const std::string& text)
{
    out.push_back('"');
    for (char character : text)
    {
        const auto byte = static_cast<unsigned char>(character);
        switch (character)
        {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20)
                {
                    char escape[8];
                    std::snprintf(escape, sizeof(escape), "\\u%04x", byte);
                    out += escape;
                }
                else
                    out.push_back(character);
        }
    }
    out.push_back('"');
}

} // namespace

std::string JsonObjectText(const JsonMembers& members, bool pretty)
{
    std::string out = "{";
    for (size_t index = 0; index < members.size(); ++index)
    {
        if (index > 0)
            out.push_back(',');
        if (pretty)
            out += "\n  ";
        AppendJsonString(out, members[index].first);
        out += pretty ? " : " : ":";
        AppendJsonString(out, members[index].second);
    }
    if (pretty && !members.empty())
        out.push_back('\n');
    out.push_back('}');
    return out;
}

} // namespace NativeGlue
