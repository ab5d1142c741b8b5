#pragma once
// The children of a transform, read from the engine at every step: children added or removed
// meanwhile are seen at the next step.
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

class Transform::Enumerator final : public sr::Object
{
    KV_CLASS(Enumerator, sr::Object)
public:
    Enumerator() = default;
    explicit Enumerator(Transform* outer) : m_Outer(outer) {}

    bool MoveNext();
    sr::Ref<Transform> get_Current();
    void Reset() { m_CurrentIndex = -1; }

private:
    sr::Ref<Transform> m_Outer;
    int32_t m_CurrentIndex = -1;
};

} // namespace KolviEngine
