/*
 * Hands out one shared search record, built on the first call.
 */
#include "data/SearchData.h"

SearchData& SearchData::GetInstance() {
    static SearchData instance;
    return instance;
}
