/*
 * Builds the chat window's object tree in code, so that tests can drive the real panel without a
 * saved scene. The constructor hands the base the class registration with audio added, then
 * installs the recording audio. A test calls `AddPanel` itself; until then `panel` and `bar` are
 * empty. The tree is made from the top down, since each new object is hung under a parent looked
 * up by path, and the panel is added only when the tree is complete.
 */
#pragma once
// The chat window's objects as the panel finds them, in the running engine over the audio
// stand-ins: the four window parts hidden (as the table first shows them), the input field, the
// phrase list and its template, the line template with its name, portrait, text, face and voice
// parts, the scroll view with its bar, the face grid of 27 and the voice button with its indicator.
#include <string>

#include "Game/Games/Landlord/ChatControls.h"
#include "Game/Games/Landlord/ChatPanel.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "ScriptAPI/Audio/AudioTestSupport.h"
#include "UI/Controls/Scrollbar.h"

namespace Landlord::Testing
{
class ChatSceneTest : public LandlordSceneTest
{
protected:
    // The registration goes through the base constructor, which takes the place of its default, so
    // it is a static function that needs no finished object.
    ChatSceneTest() : LandlordSceneTest(&RegisterWithAudio) { AudioTesting::InstallRecordingAudio(); }
    static void RegisterWithAudio(ClassRegistry& registry)
    {
        // The base's own classes must be registered here too, because passing a function replaces
        // the default `RegisterClasses`.
        RegisterClasses(registry);
        AudioTesting::RegisterAudioStandIns(registry);
    }
    static KolviEngine::GameObject* Find(KolviEngine::GameObject* root, const std::string& path)
    {
        // A path that leads nowhere gives null, which callers here do not expect: they use only
        // paths already built.
        const sr::Ref<KolviEngine::Transform> found = root->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(path)));
        return found ? found->get_gameObject().Get() : nullptr;
    }
    // The panel on its objects, registered, its controls started.
    void AddPanel()
    {
        using KolviEngine::GameObject;
        namespace ui = KolviEngine::UI;
        GameObject* root = NewRectObject("Chat");
        // Creates the last part of the path and only looks up the others. For "A/B/C" it finds A,
        // then B under it, and makes C there, so the calls below must keep parents ahead of their
        // children.
        const auto at = [&](const std::string& path) {
            GameObject* parent = root;
            size_t from = 0;
            for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', from))
            {
                parent = Find(parent, path.substr(from, slash - from));
                from = slash + 1;
            }
            return NewRectObject(path.substr(from).c_str(), parent);
        };
        at(LandlordChatPanel::kChatRoot);
        at(LandlordChatPanel::kInput)->AddComponent<ui::InputField>();
        at(LandlordChatPanel::kSend)->AddComponent<ui::Button>();
        at(LandlordChatPanel::kPhraseButton)->AddComponent<ui::Button>();
        GameObject* phrases = at(LandlordChatPanel::kPhraseList);
        GameObject* phrase = at(LandlordChatPanel::kPhraseTemplate);
        phrase->AddComponent<ui::Button>();
        NewGraphic<ui::Text>(LandlordChatPanel::kPhraseText, phrase);
        GameObject* list = at(LandlordChatPanel::kList);
        at(LandlordChatPanel::kLines);
        GameObject* line = at(LandlordChatPanel::kLineTemplate);
        NewGraphic<ui::Text>(LandlordChatPanel::kLineName, line);
        NewGraphic<ui::Image>(LandlordChatPanel::kLinePortrait, line);
        NewGraphic<ui::Text>(LandlordChatPanel::kLineText, line);
        NewGraphic<ui::Image>(LandlordChatPanel::kLineFace, line)->get_gameObject()->SetActive(false);
        GameObject* voice = NewRectObject(LandlordChatPanel::kLineVoice, line);
        voice->AddComponent<ui::Button>();
        NewGraphic<ui::Image>("Fill", voice);
        // The template is hidden once its parts are on it; the face was hidden separately, so
        // showing a line does not show a face.
        line->SetActive(false);
        const sr::Ref<ui::ScrollRect> scroll = list->AddComponent<ui::ScrollRect>();
        bar = NewRectObject("Bar", list)->AddComponent<ui::Scrollbar>();
        scroll->set_verticalScrollbar(bar);
        bar->set_value(1.0f);

        GameObject* faces = at(LandlordChatPanel::kFaces);
        NewRectObject(FacePicker::kToggleChild, faces);
        GameObject* grid = NewRectObject("Grid", NewRectObject(FacePicker::kPanelChild, faces));
        // The names are the prefix with 0 up to `kFaces` - 1, with no padding, and each face has
        // its image on a child.
        for (int32_t i = 0; i < FacePicker::kFaces; ++i)
            NewGraphic<ui::Image>(FaceButton::kImageChild, NewRectObject((FacePicker::kFacePrefix + std::to_string(i)).c_str(), grid));
        GameObject* voiceButton = at(LandlordChatPanel::kVoice);
        NewRectObject(VoiceRecordButton::kRelayChild, voiceButton);
        GameObject* indicator = NewRectObject("Indicator", voiceButton);
        NewGraphic<ui::Image>("Level", NewRectObject("Recording", indicator));
        NewRectObject("Cancel", indicator);
        at(LandlordChatPanel::kWindowButton)->AddComponent<ui::Button>();
        phrases->SetActive(false);
        // Hiding comes after all building and before the panel is added, so the panel first meets
        // the window closed.
        for (const char* part : {LandlordChatPanel::kChatRoot, LandlordChatPanel::kList, LandlordChatPanel::kFaces, LandlordChatPanel::kVoice})
            Find(root, part)->SetActive(false);

        panel = root->AddComponent<LandlordChatPanel>();
        NotifyCenter::RegisterPanel(panel.Get());
        // One frame lets the new components start before the test touches them.
        RunFrames(1);
    }

    sr::Ref<LandlordChatPanel> panel;
    sr::Ref<KolviEngine::UI::Scrollbar> bar;
};
} // namespace Landlord::Testing
