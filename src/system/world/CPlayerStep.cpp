#include "system/world/CPlayerStep.h"

#include "system/core/scene/ManagerHost.h"

engine::Ref<CPlayerStep> CPlayerStep::g_instance;

CPlayerStep* CPlayerStep::getInstance() { return ManagerOnMainCamera(g_instance); }
