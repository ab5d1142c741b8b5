#pragma once
// Tests only: a text field's delegate that records what the field asks it.
#include <cstdint>
#include <string>
#include <vector>

#include "Host/UIKit/TextInput.h"

namespace textinputtest
{

// Answers every change with `allow` and records each change asked for and each Return.
class RecordingFieldDelegate : public uikit::TextFieldDelegate
{
public:
    struct Change
    {
        size_t location, length;
        std::u16string replacement;
        bool operator==(const Change&) const = default;
    };
    explicit RecordingFieldDelegate(bool allow = true) : m_Allow(allow) {}
    std::vector<Change> changes;
    int32_t returns = 0;

    bool ShouldChangeCharacters(uikit::TextField&, size_t location, size_t length, const uikit::String& text) override
    {
        changes.push_back({location, length, text.Units()});
        return m_Allow;
    }
    bool ShouldReturn(uikit::TextField&) override
    {
        ++returns;
        return true;
    }

private:
    bool m_Allow;
};

} // namespace textinputtest
