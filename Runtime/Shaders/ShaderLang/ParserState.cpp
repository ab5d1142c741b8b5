/*
 * Keeps one process-wide stack of render states behind a single slot. The free functions reach it
 * through GetParserStateStack and do nothing when it is absent.
 */
#include "Runtime/Shaders/ShaderLang/ParserState.h"

#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace ShaderLang
{
namespace
{
std::unique_ptr<ParserStateStack>& StackSlot()
{
    static std::unique_ptr<ParserStateStack> stack;
    return stack;
}
} // namespace

std::unique_ptr<ParserShaderState> MakeDefaultParserState()
{
    auto state = std::make_unique<ParserShaderState>();
    state->fogStart.property = PropertyNameToId("kolvi_FogStart");
    state->fogEnd.property = PropertyNameToId("kolvi_FogEnd");
    state->fogDensity.property = PropertyNameToId("kolvi_FogDensity");
    state->fogColor.property = PropertyNameToId("kolvi_FogColor");
    return state;
}

std::unique_ptr<ParserShaderState> ParserStateStack::Pop()
{
    if (m_States.empty())
        return nullptr;
    // Moving the pointer out leaves null in the slot, so pop_back destroys no state.
    std::unique_ptr<ParserShaderState> top = std::move(m_States.back());
    m_States.pop_back();
    return top;
}

ParserStateStack* GetParserStateStack()
{
    return StackSlot().get();
}

void CreateParserStateStack()
{
    // Assigning over an earlier stack destroys it with its states.
    StackSlot() = std::make_unique<ParserStateStack>();
}

void DestroyParserStateStack()
{
    StackSlot().reset();
}

bool PushStateCopy()
{
    ParserStateStack* stack = GetParserStateStack();
    if (!stack || !stack->Top())
        return false;
    // Copies the whole state, tags included, so edits inside the block leave the one below as it
    // was.
    stack->Push(std::make_unique<ParserShaderState>(*stack->Top()));
    return true;
}

void PopState()
{
    if (ParserStateStack* stack = GetParserStateStack())
        stack->Pop();
}
} // namespace ShaderLang
