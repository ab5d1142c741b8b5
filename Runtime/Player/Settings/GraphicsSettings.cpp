#include "Runtime/Player/Settings/GraphicsSettings.h"

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return dynamic_cast<GraphicsSettings*>(GetManagerAt(kGraphicsSettingsSlot));
}
