// Animator: named parameters (bool, int, float, trigger) driving the states of a small state graph.
//
// The graph comes with the component's template field "controller":
//
//   {"parameters": [{"name": "IsGround", "type": "bool", "default": true},
//                   {"name": "YSpeed", "type": "float"}, {"name": "Hit", "type": "trigger"},
//                   {"name": "Combo", "type": "int", "default": 0}],
//    "states": [{"name": "idle", "motion": "idle", "loop": true, "speed": 1},
//               {"name": "attack", "motion": "attack", "loop": false, "speed": 1.5}],
//    "defaultState": "idle",                                  (the first state when absent)
//    "transitions": [{"from": "any", "to": "attack",
//                     "conditions": [{"parameter": "Hit", "mode": "if"}]},
//                    {"from": "idle", "to": "run",
//                     "conditions": [{"parameter": "Run", "mode": "if"},
//                                    {"parameter": "YSpeed", "mode": "greater", "threshold": 1}]}]}
//
// Condition modes: "if" / "ifNot" (bool or trigger), "greater" / "less" (float or int, against
// threshold), "equals" / "notEquals" (int). A state's motion names the clip a skeleton animator on the
// same object plays for it (SkeletonAnimator); loop and speed go with it.
//
// Evaluation, once per frame in Update: the transitions from "any" state first, then those of the
// current state, in their order; the first whose conditions all hold is taken (at most one per frame;
// "any" never re-enters the current state) and the triggers it tested are consumed. Triggers stay set
// until a transition consumes them or ResetTrigger.
//
// IsInitialized(): true while the component is enabled and active with a valid controller; until then
// (and for an unknown parameter name, or a parameter of another type) setters do nothing and log a
// warning once per name; getters read the default of the type.
//
// Thread: main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class AnimatorParameterType { Bool, Int, Float, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0.0f;  // bools and triggers: 0 or 1
};

struct AnimatorState {
    std::string name;
    std::string motion;
    bool loop = true;
    float speed = 1.0f;
};

struct AnimatorCondition {
    enum class Mode { If, IfNot, Greater, Less, Equals, NotEquals };
    int parameter = 0;
    Mode mode = Mode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;

    bool Valid() const { return !states.empty(); }
    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;
};

// Parses the form above. None (and *error) when malformed: a wrong member type, an unknown state or
// parameter, a condition that does not fit its parameter's type, more than 256 of anything.
std::optional<AnimatorController> ParseAnimatorController(const nlohmann::json& document, std::string* error);

class Animator : public Component {
public:
    Animator() = default;
    Animator(const Animator& other) : Component(other), m_Controller(other.m_Controller) {}
    Animator& operator=(const Animator&) = delete;

    // Replaces the graph (the current state becomes its default state; parameters their defaults).
    void SetController(AnimatorController controller);
    const AnimatorController& Controller() const { return m_Controller; }

    bool IsInitialized() const;

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // The current state (nullptr when not initialised) and the seconds spent in it (scaled by its
    // speed).
    const AnimatorState* CurrentState() const;
    const std::string& CurrentStateName() const;
    float StateTime() const { return m_StateTime; }
    // Increments each time a state is entered (also re-entering by Play).
    std::uint64_t StateSerial() const { return m_StateSerial; }
    // Enters the named state at once (false when there is none).
    bool Play(std::string_view state);

protected:
    void OnEnable() override;
    void Update() override;

private:
    friend void RegisterAnimComponents();

    void Reset();
    int Lookup(std::string_view name, AnimatorParameterType type, bool setting) const;
    bool Holds(const AnimatorCondition& condition) const;
    void Enter(int state);

    AnimatorController m_Controller;
    std::vector<float> m_Values;
    int m_State = -1;
    float m_StateTime = 0.0f;
    std::uint64_t m_StateSerial = 0;
    mutable std::set<std::string, std::less<>> m_Warned;
};

}  // namespace engine
