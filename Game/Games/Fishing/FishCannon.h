#pragma once
// A seat's cannon (least form: the boost and the bullet kind it changes).
#include <cstdint>

namespace Fishing
{
class FishCannon
{
public:
    int32_t kind = 1;
    bool boosted = false;

    // Ends a boost: the boosted kinds 5 and 7 go back to 1 and 3.
    void BoostOff()
    {
        if (!boosted)
            return;
        boosted = false;
        if (kind == 5)
            kind = 1;
        else if (kind == 7)
            kind = 3;
    }
};
} // namespace Fishing
