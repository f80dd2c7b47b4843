// UnDestroyController: keeps one object per name alive across scene changes. The first object of a
// name to wake is recorded and kept across scene loads; every later object of that name is
// destroyed as it wakes, for the rest of the run (the record is never removed), so loading the
// start scene again does not double its kept objects.
//
// Thread: main thread only.
#pragma once

#include <map>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

class UnDestroyController : public engine::Component {
public:
    // Scene-object name -> the object kept under it (reads as none once that object is gone).
    static inline std::map<std::string, engine::Ref<engine::GameObject>> instances;

protected:
    void Awake() override;
};
