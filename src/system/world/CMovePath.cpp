#include "system/world/CMovePath.h"

#include "system/core/scene/ManagerHost.h"

engine::Ref<CMovePath> CMovePath::g_instance;

CMovePath* CMovePath::getInstance() { return ManagerOnMainCamera(g_instance); }
