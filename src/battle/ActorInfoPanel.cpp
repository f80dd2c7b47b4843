/*
 * Ties two battle panels to an actor's live data. The info panel is rebuilt whole by init when it
 * starts, is enabled again or is given another actor, while events refresh just the part that
 * changed. The ability panel runs as a loop: enabling it calls CheckAddPoints, which draws an
 * offer through init; a click spends one point and plays a tween, whose end calls CheckAddPoints
 * again, until no point is left and the panel hides. Work that finishes later holds engine::Ref
 * handles and tests them before use.
 */
#include "battle/ActorInfoPanel.h"

#include <fmt/format.h>

#include "engine/anim/Tween.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/RectTransform.h"

#include "battle/EntityActor.h"
#include "battle/FightData.h"
#include "battle/FightManager.h"
#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"
#include "foundation/GlobalData.h"
#include "net/FightRequest.h"
#include "ui/UIEventTrigger.h"

// ---- ActorInfoContoller ---------------------------------------------------------------------------

void ActorInfoContoller::SetEntity(std::shared_ptr<EntityActor> actor) {
    m_EntityActor = std::move(actor);
    // Before Start the actor is only stored, because Start calls init itself. The call may
    // therefore come before or after the panel starts.
    if (m_Started)
        init();
}

void ActorInfoContoller::Start() {
    // Set before anything else, as OnEnable, SetEntity and OnDestroy all read it to tell whether
    // the panel is built and listening.
    m_Started = true;
    init();
    EventsDispatcher::AddEventListener(FightEvent::LevelUp,
                                       EventListener(this, &ActorInfoContoller::LevelUp));
    EventsDispatcher::AddEventListener(FightEvent::HpChange,
                                       EventListener(this, &ActorInfoContoller::HpChange));
    EventsDispatcher::AddEventListener(FightEvent::WindBlood,
                                       EventListener(this, &ActorInfoContoller::WindBlood));
    EventsDispatcher::AddEventListener(FightEvent::RankFirstChange,
                                       EventListener(this, &ActorInfoContoller::RankFirstChange));
    if (m_EntityActor) {
        const std::size_t colour = static_cast<std::size_t>(m_EntityActor->NameColor);
        // A colour index outside the table falls back to entry 0, so the table must have at least
        // one entry.
        const NameColor c = colour < GlobalData::NameColorArray.size() ? GlobalData::NameColorArray[colour]
                                                                       : GlobalData::NameColorArray[0];
        if (engine::Text* name = m_NameText.Get())
            name->SetColor({c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f});
    }
}

void ActorInfoContoller::OnEnable() {
    // An enable that comes before Start does nothing here; later ones rebuild, so a panel shown
    // again has current values.
    if (m_Started)
        init();
}

void ActorInfoContoller::OnDestroy() {
    // The listeners were added in Start, so a panel destroyed before it started has none to take
    // away. Each removal names the same event, object and method as its registration; a listener
    // added in Start needs its counterpart here, or the dispatcher would keep pointing at a
    // destroyed panel.
    if (m_Started) {
        EventsDispatcher::RemoveEventListener(FightEvent::LevelUp,
                                              EventListener(this, &ActorInfoContoller::LevelUp));
        EventsDispatcher::RemoveEventListener(FightEvent::HpChange,
                                              EventListener(this, &ActorInfoContoller::HpChange));
        EventsDispatcher::RemoveEventListener(FightEvent::WindBlood,
                                              EventListener(this, &ActorInfoContoller::WindBlood));
        EventsDispatcher::RemoveEventListener(FightEvent::RankFirstChange,
                                              EventListener(this, &ActorInfoContoller::RankFirstChange));
    }
    HotFixBehaviour::OnDestroy();
}

void ActorInfoContoller::init() {
    if (!m_EntityActor)
        return;
    // Every rebuild puts the panel back at this fixed spot, so a position over the actor has to be
    // set again after init.
    GetTransform().SetPosition({-100.0f, -100.0f, 0.0f});
    if (engine::Text* name = m_NameText.Get()) {
        name->SetText(fmt::format("Lv.{} {}", m_EntityActor->Level(), m_EntityActor->Name));
        // The width is measured from the text just set, so this has to follow SetText; otherwise
        // the box would fit the previous name or level.
        if (engine::RectTransform* rect = engine::GetRectTransform(name->GetGameObject()))
            rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, name->PreferredWidth());
    }
    const std::int32_t hp = m_EntityActor->CurrentHp(), max = m_EntityActor->MaxHp();
    if (engine::Text* text = m_HpText.Get())
        text->SetText(fmt::format("{}/{}", hp, max));
    // The bar takes a fraction: 30 of 120 gives 0.25. The casts keep the division from being a
    // whole-number one, which would give 0 below full health, and a maximum of 0 shows an empty
    // bar instead of dividing by zero.
    if (engine::Slider* bar = m_HpSlider.Get())
        bar->SetValue(max > 0 ? static_cast<float>(hp) / static_cast<float>(max) : 0.0f);
}

void ActorInfoContoller::LevelUp(std::int64_t uid) {
    // The event reaches every listening panel, so each one drops the uids of other actors.
    if (!m_EntityActor || uid != m_EntityActor->Uid())
        return;
    if (engine::Text* name = m_NameText.Get()) {
        name->SetText(fmt::format("Lv.{} {}", m_EntityActor->Level(), m_EntityActor->Name));
        if (engine::RectTransform* rect = engine::GetRectTransform(name->GetGameObject()))
            rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, name->PreferredWidth());
    }
}

void ActorInfoContoller::HpChange(std::int64_t uid) {
    if (!m_EntityActor || uid != m_EntityActor->Uid())
        return;
    // Reads the values from the actor, since the event carries only the uid; the actor must be
    // updated before the event is sent.
    const std::int32_t hp = m_EntityActor->CurrentHp(), max = m_EntityActor->MaxHp();
    if (engine::Text* text = m_HpText.Get())
        text->SetText(fmt::format("{}/{}", hp, max));
    if (engine::Slider* bar = m_HpSlider.Get())
        bar->SetValue(max > 0 ? static_cast<float>(hp) / static_cast<float>(max) : 0.0f);
}

std::string ActorInfoContoller::WindBloodTemplate(std::int32_t change) {
    // Zero counts with the losses: -12 and 0 take the minus template, 1 and above the plus one.
    // WindBloodText splits at the same point, so template and sign agree.
    return change < 1 ? "minushp.prefab" : "plushp.prefab";
}

std::string ActorInfoContoller::WindBloodText(std::int32_t change) {
    // A negative number brings its own sign, so only gains get one added: -12 gives "-12", 0 gives
    // "0" and 5 gives "+5".
    return change < 1 ? std::to_string(change) : "+" + std::to_string(change);
}

void ActorInfoContoller::WindBlood(std::int64_t uid, std::int32_t change) {
    if (!m_EntityActor || uid != m_EntityActor->Uid())
        return;
    // The parent for the numbers is looked up by name only if the template did not set it, and is
    // then kept for later hits.
    if (!m_WindBlood)
        if (engine::Transform* child = GetTransform().Find("hptext"))
            m_WindBlood = &child->GetGameObject();
    const std::string name = WindBloodTemplate(change);
    const std::string text = WindBloodText(change);
    // The pool may deliver after this panel is destroyed, so the callback gets a handle and not
    // the bare this. The name is copied along because it is also the pool key needed to give the
    // number back.
    const engine::Ref<ActorInfoContoller> self(this);
    FightManager::GetInstance().EffectPool().GetObject(
        name, "Prefabs/UI/FightUI/" + name, [self, name, text](engine::GameObject* number) {
            ActorInfoContoller* panel = self.Get();
            engine::GameObject* parent = panel ? panel->m_WindBlood.Get() : nullptr;
            // With the panel or its parent object gone, the number has nowhere to appear and goes
            // straight back to the pool.
            if (parent == nullptr) {
                FightManager::GetInstance().EffectPool().SetObjectDead(name, number);
                return;
            }
            number->GetTransform().SetParent(&parent->GetTransform(), false);
            if (engine::RectTransform* rect = engine::GetRectTransform(*number)) {
                // Pooled numbers are used again, so size, place and text are set on every use.
                rect->SetSizeDelta({200, 100});
                rect->SetAnchoredPosition({0, 0});
            }
            if (auto* label = number->GetComponentInChildren<engine::Text>(true))
                label->SetText(text);
            // The number can be destroyed before the timer fires, for example along with its
            // parent. The handle is then empty and nothing is given back.
            const engine::Ref<engine::GameObject> held(number);
            FightManager::GetInstance().TimerOne().Add(kWindBloodTime, [held, name] {
                if (engine::GameObject* done = held.Get())
                    FightManager::GetInstance().EffectPool().SetObjectDead(name, done);
            });
        });
}

void ActorInfoContoller::RankFirstChange(std::int64_t uid) {
    // Other uids are not skipped here: the panel that loses the lead must hide its crown on the
    // same event that shows the new leader's. A panel without an actor hides it too.
    if (engine::Image* crown = m_Crown.Get())
        crown->GetGameObject().SetActive(m_EntityActor && uid == m_EntityActor->Uid());
}

// ---- AddPointsController --------------------------------------------------------------------------

void AddPointsController::Awake() {
    // Init belongs to the base class; the lower-case init below draws an offer.
    Init();
    const char* names[] = {"Button1", "Button2", "Button3"};
    // Arrays of pointers let the loop fill the separate members by slot, and slot i means the same
    // button, image and text throughout the class.
    engine::Ref<engine::Image>* images[] = {&m_Image1, &m_Image2, &m_Image3};
    engine::Ref<engine::Text>* texts[] = {&m_Text1, &m_Text2, &m_Text3};
    for (std::size_t i = 0; i < 3; ++i) {
        engine::Transform* child = GetTransform().Find(names[i]);
        // A missing child leaves its slot empty; the later code tests each reference before use.
        // References that are already set are kept.
        if (child == nullptr)
            continue;
        if (!m_Buttons[i])
            m_Buttons[i] = child->GetGameObject().GetComponent<engine::Button>();
        if (!*images[i])
            if (engine::Transform* image = child->Find("Image"))
                *images[i] = image->GetGameObject().GetComponent<engine::Image>();
        if (!*texts[i])
            if (engine::Transform* text = child->Find("Text"))
                *texts[i] = text->GetGameObject().GetComponent<engine::Text>();
        UIEventTrigger::Get(&child->GetGameObject(), true)->onClick +=
            [this](engine::GameObject* object) { ClickButton(object); };
    }
}

void AddPointsController::OnEnable() {
    m_FightInfo = FightManager::GetInstance().FightInfo();
    // Without fight data or a player's actor m_Entity is null, and CheckAddPoints then hides the
    // panel.
    m_Entity = m_FightInfo ? m_FightInfo->UserEntity : nullptr;
    CheckAddPoints();
}

void AddPointsController::CheckAddPoints() {
    // An actor of level 5 with 4 points spent gets an offer; with 5 spent the panel hides.
    if (m_Entity && m_Entity->GetAddPoints() < m_Entity->Level())
        init();
    else
        GetGameObject().SetActive(false);
}

bool AddPointsController::CheckeAbility(std::int32_t kind) const {
    // Kinds already drawn for this offer are refused, which keeps the three choices different.
    if (std::find(m_RandomList.begin(), m_RandomList.end(), kind) != m_RandomList.end())
        return false;
    if (!m_Entity)
        return true;
    const auto found = m_Entity->AddPoints.find(kind);
    // A kind missing from the map has no points yet and so is below the cap.
    return found == m_Entity->AddPoints.end() || found->second < kMaxPoints;
}

std::int32_t AddPointsController::GetRandomValue() {
    // Draws again until CheckeAbility accepts the kind. The draw counts from 0 and kinds from 1: a
    // draw of 2 stores kind 3 in m_RandomList and returns 2, the index for the sprite and name
    // tables.
    std::int32_t r = engine::Random::Range(0, 6);
    while (!CheckeAbility(r + 1))
        r = engine::Random::Range(0, 6);
    m_RandomList.push_back(r + 1);
    return r;
}

void AddPointsController::init() {
    IsClick = false;
    // Must be emptied before the draws, since CheckeAbility refuses whatever it still holds.
    m_RandomList.clear();
    engine::Ref<engine::Image>* images[] = {&m_Image1, &m_Image2, &m_Image3};
    engine::Ref<engine::Text>* texts[] = {&m_Text1, &m_Text2, &m_Text3};
    // ClickButton hid the buttons that were not picked, so a new offer shows them all again.
    for (const auto& button : m_Buttons)
        if (engine::Button* b = button.Get())
            b->GetGameObject().SetActive(true);
    for (std::size_t i = 0; i < 3; ++i) {
        // Drawn even when the slot has no image or text, so that entry i of m_RandomList always
        // belongs to button i, as ClickButton expects.
        const std::int32_t r = GetRandomValue();
        if (engine::Image* image = images[i]->Get()) {
            if (m_FightInfo != nullptr)
                image->SetOverrideSprite(m_FightInfo->AddPointSprite[static_cast<std::size_t>(r)]);
            image->SetEnabled(true);
        }
        if (engine::Text* text = texts[i]->Get())
            text->SetText(std::string(GlobalData::g_AbilityName[static_cast<std::size_t>(r)]));
    }
}

void AddPointsController::ClickButton(engine::GameObject* button) {
    // One pick per offer: clicks during the tween are ignored until init clears the flag.
    if (IsClick)
        return;
    // The size stands for "not found", so an object that is none of the buttons is turned away
    // below.
    std::size_t slot = m_Buttons.size();
    for (std::size_t i = 0; i < m_Buttons.size(); ++i)
        if (engine::Button* b = m_Buttons[i].Get(); b && &b->GetGameObject() == button)
            slot = i;
    if (slot >= m_Buttons.size() || slot >= m_RandomList.size())
        return;
    IsClick = true;
    for (std::size_t i = 0; i < m_Buttons.size(); ++i)
        if (engine::Button* b = m_Buttons[i].Get(); b && i != slot)
            b->GetGameObject().SetActive(false);
    const engine::Ref<AddPointsController> self(this);
    // The picked button shrinks from 1.3 times its size to normal in 0.3 s, and only then is the
    // next offer checked.
    engine::Tweens::Scale(button->GetTransform(), {1, 1, 1}, 0.3f)
        .From({1.3f, 1.3f, 1})
        .SetEase(engine::Ease::InOutBounce)
        .OnComplete([self] {
            if (AddPointsController* panel = self.Get())
                panel->CheckAddPoints();
        });
    const std::int32_t kind = m_RandomList[slot];
    // The point is added locally without waiting for an answer, so the check after the tween
    // already works with the new count.
    if (m_Entity)
        m_Entity->SetAddPoint(kind, 1);
    FightRequest::AddPointRequest(kind);
}

void RegisterActorInfoComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<ActorInfoContoller>("ActorInfoContoller")
        .Field("m_NameText", &ActorInfoContoller::m_NameText)
        .Field("m_HpText", &ActorInfoContoller::m_HpText)
        .Field("m_HpSlider", &ActorInfoContoller::m_HpSlider)
        .Field("m_Crown", &ActorInfoContoller::m_Crown)
        .Field("m_WindBlood", &ActorInfoContoller::m_WindBlood);
    // No fields are named here because Awake finds this panel's parts by child name.
    registry.Register<AddPointsController>("AddPointsController");
}
