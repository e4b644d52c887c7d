/*
 * Creates the shared instance on first use, and again after g_instance has been cleared.
 */
#include "system/launcher/CSubPackageManager.h"

std::shared_ptr<CSubPackageManager> CSubPackageManager::g_instance;

CSubPackageManager* CSubPackageManager::getInstance() {
    if (!g_instance) g_instance = std::make_shared<CSubPackageManager>();
    return g_instance.get();
}
