#pragma once
// A placeholder animator controller the tables' views play by state name: clips that each run one
// animator float from a value to another over a fixed time (nothing drawn moves), and states that
// each play one of them, the first the state the animator rests in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Content/Demo/UiSceneWriter.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"

class AnimatorController;

namespace GamesContent
{
struct StateClip
{
    std::string name;
    float from = 0;
    float to = 1;
};

struct ControlledState
{
    std::string name;
    uint32_t clip = 0; // index into the clips
    float speed = 1;
    // Back to the resting state once its clip has played.
    bool returns = false;
};

struct ControllerParameter
{
    std::string name;
    uint32_t type = pelvaro::kFloatType;
};

struct StateControllerDescription
{
    std::string name;
    std::string animatedValue; // the float parameter every clip runs
    float stateSeconds = 1;    // each clip's length
    std::vector<StateClip> clips;
    std::vector<ControlledState> states;
    std::vector<ControllerParameter> parameters; // besides the animated value
};

// Filled in once the writer configures the controller.
using ControllerOfFile = std::shared_ptr<AnimatorController*>;

// The clips and then the controller as assets of the file (a controller checked without its clips
// is refused); names, states and parameters are hashed as the animator hashes them.
ControllerOfFile AddStateController(UiContent::UiSceneWriter& writer, const StateControllerDescription& description);
} // namespace GamesContent
