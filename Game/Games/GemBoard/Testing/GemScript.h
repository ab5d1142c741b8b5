#pragma once
// The gem table's steps for the scripted game server: an expected request without a body, and a
// whole script of steps for the player seated at the own chair.
#include <string>
#include <vector>

#include "Game/Games/Testing/GameTableFixture.h"

namespace GemBoard::Testing
{
constexpr int32_t kGemChair = 3;

inline std::string ExpectEmpty(int sub)
{
    return "{\"expect_message\":{\"main\":180,\"sub\":" + std::to_string(sub) + ",\"hex\":\"\"}}";
}

inline std::string GemScript(const std::vector<std::string>& steps)
{
    using GameTables::Testing::TableSession;
    if (steps.empty())
        return TableSession::TableScript("", kGemChair, KOLVI_GEM_RECORDS);
    const std::string joined = GameTables::Testing::Steps(steps);
    return TableSession::TableScript(joined.substr(1, joined.size() - 2), kGemChair, KOLVI_GEM_RECORDS);
}
} // namespace GemBoard::Testing
