/*
 * Derives a participant's fighting values from its initial, percent and flat fields on every read,
 * so a changed field needs no refresh. Stored hit points are the exception: they are clamped to
 * the maximum only when assigned.
 */
#include "battle/EntityParent.h"

#include "foundation/EventsDispatcher.h"
#include "foundation/FightEvent.h"

namespace {

float Scaled(std::int32_t value, std::int32_t initial, std::int32_t percent) {
    return static_cast<float>(value) +
           (static_cast<float>(initial) + static_cast<float>(initial * percent) * 0.01f);
}

}  // namespace

void EntityParent::SetCurrentHp(std::int32_t value) {
    m_CurrentHp = value;
    const std::int32_t max = MaxHp();
    if (m_CurrentHp > max) {
        m_CurrentHp = max;
    }
    EventsDispatcher::TriggerEvent(FightEvent::HpChange, m_Uid);
}

// The percentage part is cut towards zero: InitBaseHp 155 with AddHpPercent 5 gives 7.75, so 155 +
// 0 + 7 = 162.
std::int32_t EntityParent::MaxHp() const {
    return InitBaseHp + AddHpValue +
           static_cast<std::int32_t>(static_cast<double>(AddHpPercent * InitBaseHp) * 0.01);
}

float EntityParent::Speed() const {
    return Scaled(AddSpeedValue, InitBaseSpeed, AddSpeedPercent);
}

float EntityParent::Power() const {
    return Scaled(AddPowerValue, InitBasePower, AddPowerPercent);
}

float EntityParent::Range() const {
    return Scaled(AddRangeValue, InitBaseRange, AddRangePercent);
}

float EntityParent::Dis() const {
    return Scaled(AddDisValue, InitBaseDis, AddDisPercent);
}
