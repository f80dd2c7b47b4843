/*
 * Load state is read from the bundle; without one, nothing counts as loaded.
 */
#include "foundation/ResourceInfo.h"

#include "foundation/AssetBundleInfo.h"

bool ResourceInfo::IsDone() const {
    return abinfo && abinfo->IsDone();
}

float ResourceInfo::Progress() const {
    return abinfo ? abinfo->Progress() : 0.0f;
}
