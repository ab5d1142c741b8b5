// A rect transform's placement through its internal calls: values cross by address, and a new
// value within tolerance of the stored one changes nothing.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

namespace Calls = KolviEngine::InternalCalls;

class RectTransformBindingsTest : public ::testing::Test
{
protected:
    // The bridges go in before the script assembly is loaded, and the twin is asked for last, once
    // its engine object exists.
    RectTransformBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        Kolvi::GameObject& gameObject = CreateGameObject("Panel", {"RectTransform"});
        // The cast down is valid because the panel was created with a RectTransform as its
        // transform.
        m_Engine = static_cast<UI::RectTransform*>(gameObject.QueryTransform());
        m_Twin = static_cast<KolviEngine::RectTransform*>(ToScriptObject(m_Engine));
    }
    ~RectTransformBindingsTest() override
    {
        // Objects are destroyed while the bridges are still installed. The pool, assembly manager
        // and environment go afterwards, as members outlive the destructor's body.
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }

    // Reads through the internal call rather than m_Engine, so the tests see the value a script
    // would see.
    KolviEngine::Vector2 Pivot()
    {
        KolviEngine::Vector2 pivot;
        Calls::RectTransform_INTERNAL_get_pivot(m_Twin, &pivot);
        return pivot;
    }

    // Members are built in this order and destroyed in reverse, so the environment is there before
    // the assembly manager and the pool and outlasts both.
    ObjectModelEnvironment m_Environment{&RegisterScriptingClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    UI::RectTransform* m_Engine = nullptr;
    KolviEngine::RectTransform* m_Twin = nullptr;
};

TEST_F(RectTransformBindingsTest, ARectTransformsTwinIsOfTheRectTransformClass)
{
    // An assertion rather than an expectation, since the next line reads through the twin.
    ASSERT_NE(m_Twin, nullptr);
    EXPECT_EQ(m_Twin->GetClass(), &KolviEngine::RectTransform::Class());
}

TEST_F(RectTransformBindingsTest, APivotChangeWithinToleranceChangesNothing)
{
    // Writes a known value first, so the nudge is measured from 0.5 whatever pivot a new panel
    // starts with.
    KolviEngine::Vector2 half{0.5f, 0.5f};
    Calls::RectTransform_INTERNAL_set_pivot(m_Twin, &half);
    KolviEngine::Vector2 nudged{0.5f + 1e-05f, 0.5f};
    Calls::RectTransform_INTERNAL_set_pivot(m_Twin, &nudged);
    // The exact comparison matters: 0.5 + 1e-05 is a different float from 0.5, so a stored nudge
    // would fail here.
    EXPECT_EQ(Pivot().x, 0.5f);
    // A change well past the tolerance has to go through in both components, which rules out a
    // setter that ignores every second write.
    KolviEngine::Vector2 moved{0.75f, 0.25f};
    Calls::RectTransform_INTERNAL_set_pivot(m_Twin, &moved);
    EXPECT_EQ(Pivot().x, 0.75f);
    EXPECT_EQ(Pivot().y, 0.25f);
}

TEST_F(RectTransformBindingsTest, TheSizeDeltaGivesTheRectAroundThePivot)
{
    KolviEngine::Vector2 size{200, 100};
    Calls::RectTransform_INTERNAL_set_sizeDelta(m_Twin, &size);
    KolviEngine::Vector2 read;
    Calls::RectTransform_INTERNAL_get_sizeDelta(m_Twin, &read);
    EXPECT_EQ(read.x, 200.0f);
    KolviEngine::Rect rect;
    Calls::RectTransform_INTERNAL_get_rect(m_Twin, &rect);
    EXPECT_EQ(rect.width, 200.0f);
    EXPECT_EQ(rect.height, 100.0f);
    // The pivot is taken from the engine object, so the check holds for whatever default it has:
    // the rect starts that fraction of the width left of the pivot.
    EXPECT_EQ(rect.x, -200.0f * m_Engine->GetPivot().x);
}

TEST_F(RectTransformBindingsTest, ANullSelfRaisesNullReference)
{
    KolviEngine::Vector2 value;
    // The out address is valid, so the null self is the only cause for the exception.
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::RectTransform_INTERNAL_get_pivot(nullptr, &value); }),
              "System.NullReferenceException");
}

} // namespace
