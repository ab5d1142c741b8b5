#pragma once
// The game's local settings over the engine's player preferences, with tampering detected: every
// value written gets, beside it, an MD5 check over its kind, a fixed text, one of forty salts
// (picked at random per write) and the value's text. A value whose check fails reads as the
// caller's default. Main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace GamePlatform {

// The lowercase MD5 digits (`sr::Md5Hex`) of the text's code page 936 bytes, as the hall puts it into its request records.
std::string Md5HexGbk(std::u16string_view text);

class SettingsStore
{
public:
    // The constants every build that reads stored settings must share.
    static constexpr std::string_view kCheckText = "KolviSettingsCheck";
    static constexpr std::array<std::string_view, 40> kSalts = {
        "q7Lm2x", "Tz9pVc", "4hRkWa", "nB3sYe", "Jd8uQf", "x2GvLo", "Mw6cZr", "pE1tHn", "Ky5bNs", "a9UfXd",
        "Rc3mPj", "v8QzKe", "Hs2wLu", "e6YnDt", "Zb4kGq", "o1VrMc", "Wf7xJa", "i3PdSy", "Lg9hBv", "u5TcNw",
        "Dq2zRk", "s8MxEf", "Yn6aHp", "c4JwUo", "Gk1vTe", "m7RbXs", "Px3dLz", "t9WqFc", "Ea5sKn", "j2HyVm",
        "Vu8cQb", "b6NzGw", "Sr4tJx", "h1LpYd", "Ow7kMf", "y3FeRa", "Cm9vZs", "g5DuWq", "Ui2nKt", "r8XbPh",
    };
    static constexpr float kFloatScale = 1000.0f;
    static constexpr std::string_view kIntKind = "int";
    static constexpr std::string_view kFloatKind = "float";
    static constexpr std::string_view kStringKind = "string";
    // The same text as the millisecond separator of the log line.
    static constexpr std::string_view kSeparator = ".";
    static constexpr std::string_view kHashSuffix = "_chk";
    static constexpr std::string_view kIndexSuffix = "_idx";
    static constexpr std::string_view kFirstRunKey = "Settings.FirstRun";
    static constexpr std::string_view kMusicVolumeKey = "Settings.MusicVolume";
    static constexpr std::string_view kEffectVolumeKey = "Settings.EffectVolume";
    static constexpr char16_t kArraySeparator = u',';
    static constexpr const char* kTag = "SettingsStore";

    // The check text of a value: kind, separator, check text, separator, salt, separator, value.
    static std::string CheckText(std::string_view kind, int saltIndex, std::string_view valueText);
    static std::string CheckValue(std::string_view kind, int saltIndex, std::string_view valueText);
    // floor(value x scale), in single precision.
    static std::string FloatValueText(float value);

    // Made once on first use (main thread).
    static SettingsStore& GetInstance();
    // A first run (no valid first-run flag) writes both volumes as 1.0 and sets the flag.
    SettingsStore();

    void SetInt(std::u16string_view key, int32_t value);
    int32_t GetInt(std::u16string_view key, int32_t defaultValue);
    int32_t GetIntOrZero(std::u16string_view key) { return GetInt(key, 0); }
    void SetBool(std::u16string_view key, bool value) { SetInt(key, value ? 1 : 0); }
    bool GetBool(std::u16string_view key) { return GetInt(key, 0) == 1; }
    void SetFloat(std::u16string_view key, float value);
    float GetFloat(std::u16string_view key, float defaultValue);
    float GetFloatOrZero(std::u16string_view key) { return GetFloat(key, 0.0f); }
    // Stored URL-escaped; the check covers the text itself.
    void SetString(std::u16string_view key, std::u16string_view value);
    std::u16string GetString(std::u16string_view key, std::u16string_view defaultValue);
    std::u16string GetStringOrEmpty(std::u16string_view key) { return GetString(key, u""); }
    // An empty array stores nothing (the previous value stays).
    void SetIntArray(std::u16string_view key, const std::vector<int32_t>& values);
    // Empty when there is no entry or its check fails; parts that are no number read as 0.
    std::vector<int32_t> GetIntArray(std::u16string_view key);

private:
    void WriteCheck(std::string_view kind, std::u16string_view key, std::string_view valueText);
    bool Verify(std::u16string_view key, std::string_view kind, std::string_view valueText);
};

} // namespace GamePlatform
