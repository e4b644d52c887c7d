#include "system/effects/CEfxManager.h"

std::shared_ptr<CEfxManager> CEfxManager::g_instance;

CEfxManager* CEfxManager::getInstance() {
    if (!g_instance) g_instance = std::make_shared<CEfxManager>();
    return g_instance.get();
}
