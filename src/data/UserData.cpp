#include "data/UserData.h"

UserData& UserData::GetInstance() {
    static UserData instance;
    return instance;
}
