#include "system/world/CAvatarManager.h"

std::shared_ptr<CAvatarManager> CAvatarManager::g_instance;

CAvatarManager* CAvatarManager::getInstance() {
    if (!g_instance) g_instance = std::make_shared<CAvatarManager>();
    return g_instance.get();
}
