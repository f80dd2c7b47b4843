#include "battle/BuffContainer.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"

#include "data/BuffData.h"
#include "data/GameConfigManager.h"

void BuffContainer::AddBuff(std::int32_t id, std::int64_t /*expiredtime*/) {
    const BuffData* row = GameConfigManager::GetInstance().GetBuffDataByID(id);
    if (row == nullptr) {
        engine::Log::Warning(fmt::format("buff {} has no table row, not added", id));
        return;
    }
    AddBuff(id, row->Property());
}

void BuffContainer::AddBuff(std::int32_t id, std::vector<PropertyData> properties) {
    std::erase_if(m_Buffs, [id](const Buff& buff) { return buff.id == id; });
    m_Buffs.push_back(Buff{id, std::move(properties)});
}

void BuffContainer::RemoveDebuff() {
    std::erase_if(m_Buffs, [](const Buff& buff) {
        const BuffData* row = GameConfigManager::GetInstance().GetBuffDataByID(buff.id);
        return row != nullptr && row->Positive() == 0;
    });
}

void BuffContainer::Update(std::int32_t /*delta*/) {
    // The buffs' ages and expiry go here.
}

bool BuffContainer::HasBuff(std::int32_t id) const {
    return std::any_of(m_Buffs.begin(), m_Buffs.end(), [id](const Buff& buff) { return buff.id == id; });
}

bool BuffContainer::HasProperty(std::int32_t type) const {
    for (const Buff& buff : m_Buffs) {
        for (const PropertyData& property : buff.properties) {
            if (property.Type() == type) {
                return true;
            }
        }
    }
    return false;
}

std::int32_t BuffContainer::GetBuffValueByProperty(std::int32_t type) const {
    std::int32_t sum = 0;
    for (const Buff& buff : m_Buffs) {
        for (const PropertyData& property : buff.properties) {
            if (property.Type() == type) {
                sum += property.Value();
            }
        }
    }
    return sum;
}
