#include "system/world/CamCtrl.h"

std::shared_ptr<CamCtrl> CamCtrl::g_instance;

CamCtrl* CamCtrl::getInstance() {
    if (!g_instance) g_instance = std::make_shared<CamCtrl>();
    return g_instance.get();
}
