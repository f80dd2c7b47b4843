/*
 * Turns a JSON controller into a state graph and runs it. Parsing resolves names to positions in
 * the parameter and state lists, so conditions and transitions index those lists directly at run
 * time. m_Values runs parallel to the parameter list and holds each value as a float, whatever its
 * type. Reset fills it and enters the default state, the setters write to it through Lookup, and
 * Update tests it and changes state through Enter. Indices and values only fit the graph they were
 * made for, so a new controller has to be followed by Reset.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

using nlohmann::json;
// Applies to each list by itself, so every transition may have 256 conditions of its own. The
// message in List spells the number out and has to change with it.
constexpr std::size_t kMaxItems = 256;

// Thrown from any depth of the parse and caught in ParseAnimatorController, so the helpers can
// return plain values.
struct Bad {
    std::string what;
};

const json& List(const json& doc, const char* member) {
    // Static because a reference is returned: an absent member reads as an empty list that
    // outlives the call.
    static const json kEmpty = json::array();
    auto it = doc.find(member);
    if (it == doc.end())
        return kEmpty;
    if (!it->is_array() || it->size() > kMaxItems)
        throw Bad{fmt::format("controller: \"{}\" must be a list of at most 256", member)};
    return *it;
}

// find on a JSON value that is not an object gives end(), so a list entry such as 5 fails with the
// same message as a missing, empty or non-string member.
std::string Name(const json& item, const char* member, const char* where) {
    auto it = item.find(member);
    if (!item.is_object() || it == item.end() || !it->is_string() ||
        it->get_ref<const std::string&>().empty())
        throw Bad{fmt::format("controller: each {} needs a \"{}\" string", where, member)};
    return it->get<std::string>();
}

// The fallback is for an absent member only; a null or a string is an error. Booleans become 1 or
// 0, which lets "loop" and "default" be written as true or false.
float Number(const json& item, const char* member, float fallback) {
    auto it = item.find(member);
    if (it == item.end())
        return fallback;
    if (it->is_boolean())
        return it->get<bool>() ? 1.0f : 0.0f;
    if (!it->is_number() || !std::isfinite(it->get<float>()))
        throw Bad{fmt::format("controller: \"{}\" must be a finite number", member)};
    return it->get<float>();
}

// Parameters and states are read first because the default state, transitions and conditions are
// looked up in them by name. Any error throws, so a half-built controller is never returned.
AnimatorController Parse(const json& doc) {
    if (!doc.is_object())
        throw Bad{"controller: must be an object"};
    AnimatorController c;
    for (const json& p : List(doc, "parameters")) {
        AnimatorParameter param;
        param.name = Name(p, "name", "parameter");
        const std::string type =
            p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "";
        if (type == "bool")
            param.type = AnimatorParameterType::Bool;
        else if (type == "int")
            param.type = AnimatorParameterType::Int;
        else if (type == "float")
            param.type = AnimatorParameterType::Float;
        else if (type == "trigger")
            param.type = AnimatorParameterType::Trigger;
        else
            throw Bad{fmt::format("controller: parameter \"{}\" has no type bool, int, float or trigger",
                                  param.name)};
        param.defaultValue = Number(p, "default", 0.0f);
        // Int parameters hold whole numbers, which "equals" relies on: a default of 2.7 becomes 2,
        // and -2.7 becomes -2.
        if (param.type == AnimatorParameterType::Int)
            param.defaultValue = std::trunc(param.defaultValue);
        // Tested before the push, or the parameter would find itself. Lookups return the first
        // match, so a second entry of the same name could never be reached.
        if (c.FindParameter(param.name) >= 0)
            throw Bad{fmt::format("controller: parameter \"{}\" named twice", param.name)};
        c.parameters.push_back(std::move(param));
    }
    for (const json& s : List(doc, "states")) {
        AnimatorState state;
        state.name = Name(s, "name", "state");
        if (c.FindState(state.name) >= 0)
            throw Bad{fmt::format("controller: state \"{}\" named twice", state.name)};
        state.motion = s.contains("motion") ? Name(s, "motion", "state") : state.name;
        state.loop = Number(s, "loop", 1.0f) != 0.0f;
        state.speed = Number(s, "speed", 1.0f);
        c.states.push_back(std::move(state));
    }
    if (c.states.empty())
        throw Bad{"controller: no states"};
    // When absent, defaultState stays 0, a valid index because an empty state list was refused
    // above.
    if (doc.contains("defaultState")) {
        c.defaultState = c.FindState(Name(doc, "defaultState", "controller"));
        if (c.defaultState < 0)
            throw Bad{"controller: the default state is not a state"};
    }
    for (const json& t : List(doc, "transitions")) {
        AnimatorTransition tr;
        const std::string from = Name(t, "from", "transition");
        // -1 stands both for "any" and for a name FindState does not know, so the check below also
        // compares the text: a misspelt "idel" gives -1 but is not "any", and is refused.
        tr.from = from == "any" ? -1 : c.FindState(from);
        tr.to = c.FindState(Name(t, "to", "transition"));
        if ((tr.from < 0 && from != "any") || tr.to < 0)
            throw Bad{fmt::format("controller: transition from \"{}\" names an unknown state", from)};
        for (const json& k : List(t, "conditions")) {
            AnimatorCondition cond;
            const std::string param = Name(k, "parameter", "condition");
            cond.parameter = c.FindParameter(param);
            if (cond.parameter < 0)
                throw Bad{fmt::format("controller: condition on unknown parameter \"{}\"", param)};
            const std::string mode = Name(k, "mode", "condition");
            const AnimatorParameterType type = c.parameters[cond.parameter].type;
            // Bools and triggers accept only the if modes, numbers only comparisons, and the
            // equality modes need an int. "equals" on a float parameter therefore falls through to
            // the error.
            const bool boolean =
                type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
            if (mode == "if" && boolean)
                cond.mode = AnimatorCondition::Mode::If;
            else if (mode == "ifNot" && boolean)
                cond.mode = AnimatorCondition::Mode::IfNot;
            else if (mode == "greater" && !boolean)
                cond.mode = AnimatorCondition::Mode::Greater;
            else if (mode == "less" && !boolean)
                cond.mode = AnimatorCondition::Mode::Less;
            else if (mode == "equals" && type == AnimatorParameterType::Int)
                cond.mode = AnimatorCondition::Mode::Equals;
            else if (mode == "notEquals" && type == AnimatorParameterType::Int)
                cond.mode = AnimatorCondition::Mode::NotEquals;
            else
                throw Bad{fmt::format("controller: mode \"{}\" does not fit parameter \"{}\"", mode, param)};
            cond.threshold = Number(k, "threshold", 0.0f);
            tr.conditions.push_back(cond);
        }
        c.transitions.push_back(std::move(tr));
    }
    return c;
}

const char* ParameterTypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Bool:
            return "bool";
        case AnimatorParameterType::Int:
            return "int";
        case AnimatorParameterType::Float:
            return "float";
        case AnimatorParameterType::Trigger:
            return "trigger";
    }
    return "?";
}

}  // namespace

int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// On success *error is left untouched; error may be null when the caller does not want the
// message.
std::optional<AnimatorController> ParseAnimatorController(const json& document, std::string* error) {
    try {
        return Parse(document);
    } catch (const Bad& bad) {
        if (error)
            *error = bad.what;
        return std::nullopt;
    }
}

void Animator::SetController(AnimatorController controller) {
    m_Controller = std::move(controller);
    // Needed even while enabled: the test in OnEnable compares only parameter counts and would
    // miss a new graph of the same size.
    Reset();
}

void Animator::Reset() {
    m_Values.clear();
    for (const AnimatorParameter& p : m_Controller.parameters)
        m_Values.push_back(p.defaultValue);
    // Stays -1 when the controller has no states, which keeps IsInitialized false.
    m_State = -1;
    if (m_Controller.Valid())
        Enter(m_Controller.defaultState);
}

// Re-enabling keeps the state and values from before. The size test covers Play being called
// before the first enable, when m_State is set but m_Values is still empty; Reset then enters the
// default state.
void Animator::OnEnable() {
    if (m_State < 0 || m_Values.size() != m_Controller.parameters.size())
        Reset();
}

bool Animator::IsInitialized() const {
    return m_State >= 0 && m_Controller.Valid() && IsActiveAndEnabled();
}

// Returns the parameter's index only if the type matches too, else -1. Setters also require
// IsInitialized, so they do nothing on a disabled component; only they warn. m_Warned is keyed by
// name alone, so one warning silences later ones for that name, whatever their cause.
int Animator::Lookup(std::string_view name, AnimatorParameterType type, bool setting) const {
    const int i = m_Controller.FindParameter(name);
    const bool ok = i >= 0 && m_Controller.parameters[i].type == type && (!setting || IsInitialized());
    if (!ok && setting && !m_Warned.contains(name)) {
        m_Warned.emplace(name);
        if (!IsInitialized())
            Log::Warning(fmt::format("Animator on \"{}\": not initialised; \"{}\" not set", Name(), name));
        else
            Log::Warning(fmt::format("Animator on \"{}\": no {} parameter \"{}\"", Name(),
                                     ParameterTypeName(type), name));
    }
    return ok ? i : -1;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Lookup(name, AnimatorParameterType::Bool, true); i >= 0)
        m_Values[i] = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const {
    const int i = Lookup(name, AnimatorParameterType::Bool, false);
    // Getters work before initialisation, when m_Values may still be empty, hence the bounds test.
    return i >= 0 && static_cast<std::size_t>(i) < m_Values.size() && m_Values[i] != 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Lookup(name, AnimatorParameterType::Int, true); i >= 0)
        m_Values[i] = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
    const int i = Lookup(name, AnimatorParameterType::Int, false);
    return i >= 0 && static_cast<std::size_t>(i) < m_Values.size() ? static_cast<int>(m_Values[i]) : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Lookup(name, AnimatorParameterType::Float, true); i >= 0)
        m_Values[i] = value;
}
float Animator::GetFloat(std::string_view name) const {
    const int i = Lookup(name, AnimatorParameterType::Float, false);
    return i >= 0 && static_cast<std::size_t>(i) < m_Values.size() ? m_Values[i] : 0.0f;
}
void Animator::SetTrigger(std::string_view name) {
    if (int i = Lookup(name, AnimatorParameterType::Trigger, true); i >= 0)
        m_Values[i] = 1.0f;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Lookup(name, AnimatorParameterType::Trigger, true); i >= 0)
        m_Values[i] = 0.0f;
}

// The pointer leads into m_Controller, so it must not be kept across SetController.
const AnimatorState* Animator::CurrentState() const {
    return IsInitialized() ? &m_Controller.states[m_State] : nullptr;
}

const std::string& Animator::CurrentStateName() const {
    static const std::string kNone;
    const AnimatorState* s = CurrentState();
    return s ? s->name : kNone;
}

// Skips conditions and leaves triggers set; naming the current state restarts it from time 0.
bool Animator::Play(std::string_view state) {
    const int i = m_Controller.FindState(state);
    if (i < 0)
        return false;
    Enter(i);
    return true;
}

// The serial changes even when the same state is entered again, which the index alone would not
// show.
void Animator::Enter(int state) {
    m_State = state;
    m_StateTime = 0.0f;
    ++m_StateSerial;
}

// If and IfNot ignore the threshold. Greater and Less are strict: with threshold 1, a value of 1
// satisfies neither.
bool Animator::Holds(const AnimatorCondition& c) const {
    const float v = m_Values[c.parameter];
    switch (c.mode) {
        case AnimatorCondition::Mode::If:
            return v != 0.0f;
        case AnimatorCondition::Mode::IfNot:
            return v == 0.0f;
        case AnimatorCondition::Mode::Greater:
            return v > c.threshold;
        case AnimatorCondition::Mode::Less:
            return v < c.threshold;
        case AnimatorCondition::Mode::Equals:
            return v == c.threshold;
        case AnimatorCondition::Mode::NotEquals:
            return v != c.threshold;
    }
    return false;
}

void Animator::Update() {
    if (!IsInitialized())
        return;
    // Time is added at the speed of the state held so far, before transitions are tested: 0.02 s
    // at speed 1.5 adds 0.03. A state entered below starts at 0.
    m_StateTime += Time::DeltaTime() * m_Controller.states[m_State].speed;
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimatorTransition& t : m_Controller.transitions) {
            // Pass 0 takes only "any" transitions and pass 1 only those leaving the current state.
            // The last test stops an "any" transition from restarting its own target every frame
            // while its conditions hold.
            if ((pass == 0) != (t.from < 0) || (pass == 1 && t.from != m_State) ||
                (t.from < 0 && t.to == m_State))
                continue;
            // A transition without conditions keeps this true and is taken as soon as it is
            // reached.
            bool all = true;
            for (const AnimatorCondition& c : t.conditions)
                all = all && Holds(c);
            if (!all)
                continue;
            // Triggers are cleared only once every condition holds. If "Hit" is set but another
            // condition fails, "Hit" stays set for later transitions and frames.
            for (const AnimatorCondition& c : t.conditions)
                if (m_Controller.parameters[c.parameter].type == AnimatorParameterType::Trigger)
                    m_Values[c.parameter] = 0.0f;
            Enter(t.to);
            // Without this return the loop would go on with the new m_State and could take a
            // second transition in the same frame.
            return;
        }
    }
}

}  // namespace engine
