/*
 * Builds the table that leads from a manager's class name and a field's name to the kind of value
 * expected, its range and a function that stores parsed values in the manager object. The parser
 * is handed this table and produces the values; the stored functions unpack them. Kind and
 * unpacking both follow from the C++ type of the member or setter parameter, so the two agree
 * without being stated in the table. A field that fits neither a plain member nor a single-value
 * setter gets a builder of its own.
 */
#include "Content/Tool/PlayerFields.h"

#include <type_traits>

#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Scripting/AssemblyManager.h"

namespace
{
// Whatever is neither a bool nor a string counts as an integer, enumerations included. The choice
// must match FromParsed, which takes the alternative belonging to this kind out of the value.
template <class Value>
constexpr PlayerDataValueKind KindOf()
{
    if constexpr (std::is_same_v<Value, bool>)
        return PlayerDataValueKind::kBoolean;
    else if constexpr (std::is_same_v<Value, std::string>)
        return PlayerDataValueKind::kText;
    else
        return PlayerDataValueKind::kInteger;
}

// Expects the value to hold the alternative that KindOf announced for the type; std::get throws on
// another one. Integers of every width arrive as int64_t and are narrowed here.
template <class Value>
Value FromParsed(const PlayerDataValue& value)
{
    if constexpr (std::is_same_v<Value, bool> || std::is_same_v<Value, std::string>)
        return std::get<Value>(value);
    else
        // The parser kept the number within the field's range.
        return Value(std::get<int64_t>(value));
}

// A field that a setter of the manager class takes.
template <class Manager, class Value>
PlayerDataField SetterField(void (*set)(Manager&, Value), int64_t minimum = INT32_MIN, int64_t maximum = INT32_MAX)
{
    PlayerDataField field;
    field.kind = KindOf<Value>();
    // Both limits are inclusive. Without explicit ones, the field accepts the whole int32_t range.
    field.minimum = minimum;
    field.maximum = maximum;
    // The cast is unchecked: the object must be of the class under whose name the table lists the
    // field. A single-value field also needs at least one value, as it reads the first without
    // looking at the count.
    field.apply = [set](Object& object, const std::vector<PlayerDataValue>& values) {
        set(static_cast<Manager&>(object), FromParsed<Value>(values.front()));
    };
    return field;
}

// A data member of the manager class (or of its stored-field base), a single value or a list.
template <class Manager, class Owner, class Member>
PlayerDataField MemberField(Member Owner::*member, int64_t minimum = INT32_MIN, int64_t maximum = INT32_MAX)
{
    // A pointer to an inherited member has the type of the class that declares it, so Owner can be
    // a base of Manager. That is why the table names Manager explicitly, while Owner and Member
    // are deduced.
    static_assert(std::is_base_of_v<Owner, Manager>);
    PlayerDataField field;
    field.minimum = minimum;
    field.maximum = maximum;
    // A string has a value_type as well. Without the exclusion, a text such as the company name
    // would be treated as a list of characters.
    if constexpr (requires { typename Member::value_type; } && !std::is_same_v<Member, std::string>)
    {
        using Element = typename Member::value_type;
        field.kind = KindOf<Element>();
        field.list = true;
        field.apply = [member](Object& object, const std::vector<PlayerDataValue>& values) {
            Member& list = static_cast<Manager&>(object).*member;
            // The given values replace what the manager held before, such as defaults from its
            // reset; they are not added to it.
            list.clear();
            for (const PlayerDataValue& value : values)
                list.push_back(FromParsed<Element>(value));
        };
    }
    else
    {
        field.kind = KindOf<Member>();
        field.apply = [member](Object& object, const std::vector<PlayerDataValue>& values) {
            static_cast<Manager&>(object).*member = FromParsed<Member>(values.front());
        };
    }
    return field;
}

// The index is checked against the level list once the file is loaded; here it only has to name
// one of the built-in levels, which the manager's reset made.
void SetCurrentQualityLevel(QualitySettings& settings, int32_t index)
{
    settings.SetCurrentIndex(index, false);
}

// Changes only the level that is current at the time of the call, so the order of the
// description's lines matters. With m_CurrentQuality 3 followed by vSyncCount 1, level 3 gets the
// count; the other way round, the level that was current before gets it.
void SetCurrentLevelVSyncCount(QualitySettings& settings, int32_t count)
{
    // This is a copy of the levels, so the change takes effect only when the whole list is handed
    // back through SetLevels.
    std::vector<QualitySetting> levels = settings.GetLevels();
    levels[size_t(settings.GetCurrentIndex())].vSyncCount = count;
    settings.SetLevels(std::move(levels));
}

// The script assemblies the player opens, in load order.
PlayerDataField AssemblyNamesField()
{
    // Filled by hand because the names go through a setter that takes the whole list, while
    // SetterField passes on just one value.
    PlayerDataField field;
    field.kind = PlayerDataValueKind::kText;
    field.list = true;
    field.apply = [](Object& object, const std::vector<PlayerDataValue>& values) {
        // Collects the names in the order given, which is the load order, and passes them on in
        // one call.
        std::vector<std::string> names;
        for (const PlayerDataValue& value : values)
            names.push_back(std::get<std::string>(value));
        static_cast<AssemblyManager&>(object).SetAssemblyNames(std::move(names));
    };
    return field;
}

// The field names are the words a description uses, so renaming one here breaks the descriptions
// that contain it.
PlayerDataFieldTable MakePlayerDataFields()
{
    using P = PlayerSettings;
    // Ranges stand beside the fields whose numbers are limited. As they are inclusive, the highest
    // quality level is the level count less one: six levels give 0 to 5. Booleans, texts and lists
    // of texts carry no explicit range.
    return {
        {P::kClassName,
         {
             {"companyName", MemberField<P>(&P::companyName)},
             {"productName", MemberField<P>(&P::productName)},
             {"bundleIdentifier", MemberField<P>(&P::bundleIdentifier)},
             {"bundleVersion", MemberField<P>(&P::bundleVersion)},
             {"defaultScreenOrientation", MemberField<P>(&P::defaultScreenOrientation, 0, 4)},
             {"allowedAutorotateToPortrait", MemberField<P>(&P::allowedAutorotateToPortrait)},
             {"allowedAutorotateToPortraitUpsideDown", MemberField<P>(&P::allowedAutorotateToPortraitUpsideDown)},
             {"allowedAutorotateToLandscapeRight", MemberField<P>(&P::allowedAutorotateToLandscapeRight)},
             {"allowedAutorotateToLandscapeLeft", MemberField<P>(&P::allowedAutorotateToLandscapeLeft)},
             {"useOSAutorotation", MemberField<P>(&P::useOSAutorotation)},
             {"use32BitDisplayBuffer", MemberField<P>(&P::use32BitDisplayBuffer)},
             {"disableDepthAndStencilBuffers", MemberField<P>(&P::disableDepthAndStencilBuffers)},
             {"runInBackground", MemberField<P>(&P::runInBackground)},
             {"accelerometerFrequency", MemberField<P>(&P::accelerometerFrequency, 0, 100)},
             {"iosAppInBackgroundBehavior", MemberField<P>(&P::iosAppInBackgroundBehavior)},
             {"m_ActiveColorSpace", MemberField<P>(&P::m_ActiveColorSpace, 0, 1)},
         }},
        {BuildSettings::kClassName,
         {
             {"scenes", MemberField<BuildSettings>(&BuildSettings::scenes)},
             {"m_GraphicsAPIs", MemberField<BuildSettings>(&BuildSettings::m_GraphicsAPIs)},
             {"m_Version", MemberField<BuildSettings>(&BuildSettings::m_Version)},
         }},
        {QualitySettings::kClassName,
         {
             {"m_CurrentQuality", SetterField(&SetCurrentQualityLevel, 0, QualitySettings::kLevelCount - 1)},
             {"vSyncCount", SetterField(&SetCurrentLevelVSyncCount, 0, 2)},
         }},
        {AssemblyManager::kClassName, {{"m_AssemblyNames", AssemblyNamesField()}}},
    };
}
} // namespace

const PlayerDataFieldTable& GetPlayerDataFields()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. Building it needs no manager object, since the entries hold only member pointers
    // and functions that receive the object later.
    static const PlayerDataFieldTable table = MakePlayerDataFields();
    return table;
}
