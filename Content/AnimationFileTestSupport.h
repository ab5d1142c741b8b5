#pragma once
// The fixture of the animation assets' file tests: a file system to write into and the animator
// classes registered; every live object goes before the classes do.
#include <optional>

#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

class AnimationFileTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Environment.emplace(&RegisterAnimatorClasses);
    }
    void TearDown() override
    {
        DestroyAllLiveObjects();
        m_Environment.reset();
        FileSystemTest::TearDown();
    }

    std::optional<ObjectModelEnvironment> m_Environment;
};
