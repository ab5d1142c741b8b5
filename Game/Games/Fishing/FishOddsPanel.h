#pragma once
// The table's odds panel: one label child per fish kind ("Odds<kind>Label"), written once when
// the panel starts from the configuration's odds tables: "low~high倍", or "low倍" when the two
// agree. Later scenes do not rewrite it.
#include <string>

#include "Game/Games/Fishing/FishConfig.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
// The label of one kind's odds.
std::u16string OddsLabelText(int32_t low, int32_t high);

template<class Variant>
class OddsPanelOf : public KolviEngine::UserBehaviour
{
public:
    static constexpr const char* kLabelPrefix = "Odds";
    static constexpr const char* kLabelSuffix = "Label";

    void Start() { FillLabels(); }
    // A kind without a label is skipped; so are the kinds beyond the shorter table (none while
    // the tables are absent).
    void FillLabels();
};

class FishOddsPanel final : public OddsPanelOf<FirstVariant>
{
    KV_CLASS(FishOddsPanel, KolviEngine::UserBehaviour)
};

class SecondFishOddsPanel final : public OddsPanelOf<SecondVariant>
{
    KV_CLASS(SecondFishOddsPanel, KolviEngine::UserBehaviour)
};
} // namespace Fishing
