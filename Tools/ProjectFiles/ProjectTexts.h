#pragma once
// The fixed texts of project objects, their documents and the editing operations: keys, kind
// comments, tree and category names, extensions, suffixes and the texts of the log lines. Each
// is one constant here; the tools and their tests use these, never a second spelling. No comment
// text holds the block-comment closer, and every text the writer leaves bare reads back.
#include <array>
#include <string_view>

namespace KolviProjectFiles {

// Keys every kind may use.
inline constexpr std::u16string_view kKindKey = u"kind";
inline constexpr std::u16string_view kNameKey = u"name";
inline constexpr std::u16string_view kPathKey = u"path";

// The project root object.
inline constexpr std::u16string_view kTopGroupKey = u"topGroup";
inline constexpr std::u16string_view kIdListKey = u"localeNames";

// File references, groups and uses.
inline constexpr std::u16string_view kTreeKey = u"tree";
inline constexpr std::u16string_view kExplicitTypeKey = u"fileType";
inline constexpr std::u16string_view kLastKnownTypeKey = u"knownFileType";
inline constexpr std::u16string_view kChildrenKey = u"children";
inline constexpr std::u16string_view kFileKey = u"file";
inline constexpr std::u16string_view kUseSettingsKey = u"useSettings";
inline constexpr std::u16string_view kAttributeListKey = u"attributes";
inline constexpr std::u16string_view kWordListKey = u"compileFlags";
inline constexpr std::u16string_view kFileUsesKey = u"uses";
// The five keys of a numbered file-use list, in the order its constructor adds them (the name key
// is the fourth).
inline constexpr std::u16string_view kListNumberKey = u"number";
inline constexpr std::u16string_view kListSubfolderKey = u"subfolder";
inline constexpr std::u16string_view kListDestinationKey = u"destination";
inline constexpr std::u16string_view kListOnlyOnInstallKey = u"onlyOnInstall";
inline constexpr int32_t kListDestinationValue = 10;
inline constexpr std::u16string_view kNumberedListName = u"Embed Modules";
// A file use's mark, and the two words of a use copied into the product.
inline constexpr std::u16string_view kMarkWord = u"Optional";
inline constexpr std::u16string_view kCopySignWord = u"SignOnCopy";
inline constexpr std::u16string_view kCopyStripWord = u"StripOnCopy";

// The six tree texts; index 0 is the one of absolute paths.
inline constexpr std::array<std::u16string_view, 6> kTreeNames = {u"absolute", u"group",  u"project",
                                                                  u"system",   u"output", u"tools"};
// Trees as the adding operations name them.
inline constexpr std::u16string_view kTreeOutside = kTreeNames[3];   // a path kept as written
inline constexpr std::u16string_view kTreeRootFolder = kTreeNames[2]; // relative to the root folder
inline constexpr std::u16string_view kTreeInGroup = kTreeNames[1];   // the file name only
inline constexpr std::u16string_view kDefaultGroupTree = kTreeInGroup;

// The list categories of files, and the two further list texts the adding operations know.
inline constexpr std::u16string_view kCategoryLink = u"Link";
inline constexpr std::u16string_view kCategorySource = u"Sources";
inline constexpr std::u16string_view kCategoryResource = u"Resources";
inline constexpr std::u16string_view kListHeaders = u"Headers";
inline constexpr std::u16string_view kListCopy = u"Copy";

struct FileExtensionEntry
{
    std::u16string_view extension;
    std::u16string_view fileType;
    std::u16string_view category; // empty: no list category
};
// 23 extensions: 3 linked, 5 sources, 11 resources, 4 without a category; ".jpg" and ".jpeg"
// share a type.
inline constexpr std::array<FileExtensionEntry, 23> kFileExtensions = {{
    {u".module", u"wrapper.module", kCategoryLink},
    {u".a", u"archive.static", kCategoryLink},
    {u".so", u"library.shared", kCategoryLink},
    {u".c", u"source.c", kCategorySource},
    {u".cpp", u"source.cpp", kCategorySource},
    {u".cc", u"source.cpp.cc", kCategorySource},
    {u".m", u"source.objc", kCategorySource},
    {u".mm", u"source.objcpp", kCategorySource},
    {u".png", u"image.png", kCategoryResource},
    {u".jpg", u"image.jpeg", kCategoryResource},
    {u".jpeg", u"image.jpeg", kCategoryResource},
    {u".json", u"text.json", kCategoryResource},
    {u".txt", u"text.plain", kCategoryResource},
    {u".xml", u"text.xml", kCategoryResource},
    {u".wav", u"audio.wav", kCategoryResource},
    {u".ogg", u"audio.ogg", kCategoryResource},
    {u".ttf", u"font.truetype", kCategoryResource},
    {u".bundle", u"wrapper.bundle", kCategoryResource},
    {u".kvpl", u"text.property-list", kCategoryResource},
    {u".h", u"source.header", u""},
    {u".hpp", u"source.header.cpp", u""},
    {u".inl", u"source.inline", u""},
    {u".pch", u"source.prefix", u""},
}};

// The plain kinds' fixed comments, and the comment of the project root.
inline constexpr std::u16string_view kLinkListComment = u"Link";
inline constexpr std::u16string_view kResourceListComment = u"Resources";
inline constexpr std::u16string_view kHeaderListComment = u"Headers";
inline constexpr std::u16string_view kSourceListComment = u"Sources";
inline constexpr std::u16string_view kNumberedListComment = u"Embed Modules";
inline constexpr std::u16string_view kProjectComment = u"Project object";
// The proxy kind's comment key.
inline constexpr std::u16string_view kProxyCommentKey = u"remoteLabel";

// Build settings.
inline constexpr std::u16string_view kSettingsKey = u"settings";
inline constexpr std::u16string_view kFirstListSetting = u"INCLUDE_FOLDERS";
inline constexpr std::u16string_view kSecondListSetting = u"LIBRARY_FOLDERS";
inline constexpr std::u16string_view kThirdListSetting = u"MODULE_FOLDERS";
inline constexpr std::u16string_view kFixedSettingA = u"COMPILER_FLAGS";
inline constexpr std::u16string_view kFixedSettingB = u"LINKER_FLAGS";
inline constexpr std::u16string_view kQuoteText = u"\\\"";
inline constexpr std::u16string_view kQuoteEndText = u"/**";
inline constexpr std::u16string_view kQuoteEndReplacement = u"\\\"/**";
// The configuration every configuration-named setting value reaches.
inline constexpr std::u16string_view kSharedConfigurationName = u"Shared";

// The project document.
inline constexpr std::u16string_view kBundleSuffix = u".kvproj";
inline constexpr std::u16string_view kDataPathPart = u"Data";
inline constexpr std::u16string_view kProjectFileName = u"project.kvpl";
inline constexpr std::u16string_view kBackupFileName = u"project.kvpl.backup";
inline constexpr std::u16string_view kObjectsKey = u"entries";
inline constexpr std::u16string_view kRootObjectKey = u"rootEntry";
inline constexpr std::u16string_view kFirstHeaderKey = u"formatRevision";
inline constexpr std::u16string_view kSecondHeaderKey = u"extensions";
inline constexpr std::u16string_view kThirdHeaderKey = u"schemaRevision";
inline constexpr int32_t kFirstHeaderValue = 1;
inline constexpr int32_t kThirdHeaderValue = 46;

// Adding files and folders.
inline constexpr std::u16string_view kAlternateFolderSuffix = u".locale";
inline constexpr std::u16string_view kItemFolderSuffix = u".module";
inline constexpr std::u16string_view kRootFolderSeparator = u"/";
inline constexpr std::u16string_view kSearchFolderPrefix = u"$(PROJECT_FOLDER)";
// The exclusions become one pattern over a file's name: the joined alternatives, whole. No
// exclusion leaves a pattern that no file name meets.
inline constexpr std::u16string_view kExclusionJoiner = u"|";
inline constexpr std::u16string_view kExclusionPatternStart = u"(^|/)(";
inline constexpr std::u16string_view kExclusionPatternEnd = u")$";
inline constexpr std::u16string_view kMainTargetName = u"Player";
inline constexpr std::u16string_view kTargetListsKey = u"useLists";

// Modification files.
inline constexpr std::u16string_view kModGroupKey = u"group";
inline constexpr std::u16string_view kModSystemItemsAKey = u"systemModules";
inline constexpr std::u16string_view kModSystemItemsBKey = u"systemLibraries";
inline constexpr std::u16string_view kModFirstListKey = u"includeFolders";
inline constexpr std::u16string_view kModFilesKey = u"files";
inline constexpr std::u16string_view kModFoldersKey = u"folders";
inline constexpr std::u16string_view kModExclusionsKey = u"exclude";
inline constexpr std::u16string_view kModFixedAKey = u"compilerFlags";
inline constexpr std::u16string_view kModFixedBKey = u"linkerFlags";
inline constexpr std::u16string_view kModCopyItemsKey = u"embed";
inline constexpr std::u16string_view kModSpareKey = u"notes";
inline constexpr char16_t kModItemSeparator = u':';
inline constexpr std::u16string_view kModFlagWord = u"optional";

// Applying a modification.
inline constexpr std::u16string_view kSystemFolderA = u"System/Modules";
inline constexpr std::u16string_view kSystemFolderB = u"System/Libraries";
inline constexpr std::u16string_view kSystemGroupName = u"Platform";
inline constexpr std::u16string_view kProjectFolderMarker = u"/Data";
inline constexpr std::u16string_view kModPathMarker = u"$(";
inline constexpr std::u16string_view kCopySettingName = u"EMBED_SEARCH_FOLDERS";
inline constexpr std::u16string_view kCopySettingValue = u"$(OUTPUT_FOLDER)/Modules";
inline constexpr std::array<std::u16string_view, 2> kCopyConfigurations = {u"Debug", u"Release"};

// The text-file helpers: the file a line file edits, inside its folder.
inline constexpr std::u16string_view kLineFileName = u"modules.list";

} // namespace KolviProjectFiles
