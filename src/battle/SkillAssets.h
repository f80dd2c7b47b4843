// Skill assets: a skill described as data (its name, its animation and the effect events that
// follow it), and the timed state of one skill button (SkillData).
//
// The battle's item skills come from the skill table (EntityActor::DoSkill); nothing in the battle
// builds or plays these assets yet. They are plain data: an effect action does nothing when it is
// executed, and the effect of PlayEffect plays nothing.
//
// Thread: main thread only. Lifetime: a Skill owns its events and an event its actions; the back
// references (the Skill of an event or an action) are non-owning and valid while the skill lives.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/MainLoopManager.h"

// Who an effect event is aimed at.
enum class ActorType : std::int32_t { None = 0, Self = 1, Friends = 2, Enemies = 3, All = 4 };

// The kinds of effect action.
enum class EffectActionType : std::int32_t { None = 0, PlayEffect = 1 };

class Skill;

// One step of an effect event.
class EffectAction {
public:
    virtual ~EffectAction() = default;

    ::Skill* Skill = nullptr;

    // Runs the action; does nothing here.
    virtual void Execute() {}
};

// Shows an effect at StartTime (seconds into the event). Excute is its own operation; it does
// nothing and Execute stays the base one.
class PlayEffect : public EffectAction {
public:
    float StartTime = 0.0f;

    void Excute() {}
};

// A group of actions that starts StartTime seconds into the skill, aimed at TargetType.
class EffectEvent {
public:
    ::Skill* Skill = nullptr;
    float StartTime = 0.0f;
    ActorType TargetType = ActorType::None;
    // Empty on creation.
    std::vector<std::unique_ptr<EffectAction>> EffectActionList;
};

class Skill {
public:
    std::int32_t SkillId = 0;
    // Both empty on creation.
    std::string SkillName;
    std::string Animation;
    std::vector<std::unique_ptr<EffectEvent>> EffectList;
};

// Holds no state of its own.
class SkillManager {};

// The timed state of one skill: its button kind, its cool-down and the time counted in it, its id
// and what it does. Reset starts the count again.
class SkillData {
public:
    SkillType Type() const { return m_Type; }
    void SetType(SkillType type) { m_Type = type; }
    float ColdTime() const { return m_ColdTime; }
    void SetColdTime(float time) { m_ColdTime = time; }
    float CountTime() const { return m_CountTime; }
    void SetCountTime(float time) { m_CountTime = time; }
    std::uint32_t SkillId() const { return m_SkillId; }
    void SetSkillId(std::uint32_t id) { m_SkillId = id; }
    const std::function<void()>& SkillAction() const { return m_SkillAction; }
    void SetSkillAction(std::function<void()> action) { m_SkillAction = std::move(action); }

    // CountTime becomes 0; nothing else changes.
    void Reset() { m_CountTime = 0.0f; }

private:
    SkillType m_Type = SkillType::Jump;
    float m_ColdTime = 0.0f;
    float m_CountTime = 0.0f;
    std::uint32_t m_SkillId = 0;
    std::function<void()> m_SkillAction;
};
