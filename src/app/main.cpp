#include "engine/core/Log.h"

int main() {
    engine::Log::Info("client: starting");
    return 0;
}
