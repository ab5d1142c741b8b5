/*
 * Builds the manifest XML by joining strings from public fields, which a test changes before it
 * calls Text. The version and update texts go in as given, while game and common entries are
 * generated in loops. One version number serves all common entries, and each game's number serves
 * its four bundles and its extras.
 */
#pragma once
// Version manifests as the server publishes them, written by hand so the reader is tested
// against the format rather than against its own writer.
#include <cstdint>
#include <string>
#include <vector>

namespace GameCore
{
struct ManifestGame
{
    int32_t id = 0;
    bool enabled = true;
    double version = 1;
    // The number of sub-bundle entries, indexed from 0; 0 leaves an empty SubBundles element.
    int32_t extras = 1;
};

struct ManifestText
{
    // An element text: attributes or a bare text.
    std::string clientVersion = R"(<ClientVersion Major="3" Minor="19" Value="3.19" />)";
    std::string contentVersion = R"(<ContentVersion Major="0" Minor="0" Value="5" />)";
    std::string updateUrl = "https://update.test/kolvi";
    // Kinds of the five common entries, in order.
    std::vector<std::string> commonKinds = {"Manifest", "Shared", "CommonBase", "CommonFonts", "CommonInterface"};
    double commonVersion = 1;
    std::vector<ManifestGame> games;

    std::string Text() const
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<VersionManager>\n";
        text += "  " + clientVersion + "\n  " + contentVersion + "\n";
        text += "  <Update><Title>New</Title><Message>Please update</Message><Url>" + updateUrl + "</Url></Update>\n";
        // Element names count from 1 while the list counts from 0, so the second kind, "Shared",
        // becomes CommonBundle2.
        for (size_t i = 0; i < commonKinds.size(); ++i)
            text += "  <CommonBundle" + std::to_string(i + 1) + " Kind=\"" + commonKinds[i] + "\" Version=\"" +
                    Number(commonVersion) + "\" Downloaded=\"false\" />\n";
        text += "  <Games>\n";
        // Parallel to the kinds below: position i names the element and its Kind, so both arrays
        // and the loop bound of 4 must change together.
        const char* elements[] = {"MainBundle", "SceneBundle", "SoundBundle", "InterfaceBundle"};
        const char* kinds[] = {"GameMain", "GameScene", "GameSound", "GameInterface"};
        for (const ManifestGame& game : games)
        {
            text += "    <GameVersionEntry GameId=\"" + std::to_string(game.id) + "\" Enabled=\"" +
                    (game.enabled ? "true" : "false") + "\">\n";
            for (int i = 0; i < 4; ++i)
                text += std::string("      <") + elements[i] + " Kind=\"" + kinds[i] + "\" Version=\"" +
                        Number(game.version) + "\" Downloaded=\"false\" />\n";
            text += "      <SubBundles>\n";
            for (int32_t i = 0; i < game.extras; ++i)
                text += "        <GameSubBundleEntry Kind=\"GameExtra\" Version=\"" + Number(game.version) +
                        "\" Downloaded=\"false\" Index=\"" + std::to_string(i) + "\" />\n";
            text += "      </SubBundles>\n    </GameVersionEntry>\n";
        }
        text += "  </Games>\n</VersionManager>\n";
        return text;
    }

private:
    static std::string Number(double value)
    {
        std::string text = std::to_string(value);
        // Six decimals are trimmed from the right: 1.25 goes from "1.250000" to "1.25". For 10,
        // "10.000000" stops at the point, leaving "10.", so the zero of the whole part survives
        // and the point is dropped next.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    }
};
} // namespace GameCore
