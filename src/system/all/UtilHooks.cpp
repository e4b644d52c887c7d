/*
 * Gives core's helpers two calls into later subsystems; the scene manager is looked up per call
 * and skipped when absent.
 */
#include "system/all/UtilHooks.h"

#include "system/core/util/UtilServices.h"
#include "system/platform/AndroidUtil.h"
#include "system/world/CSceneManager.h"

void InstallUtilHooks()
{
    UtilServices::SetSkipICloud([] {
        if (CSceneManager* scene = CSceneManager::getInstance()) scene->SkipICloud();
    });
    UtilServices::SetAvailableMemory([] { return AndroidUtil::GetAvailableMemory(); });
}
