#include "system/effects/CGray.h"

std::shared_ptr<CGray> CGray::g_instance;

CGray* CGray::getInstance() {
    if (!g_instance) g_instance = std::make_shared<CGray>();
    return g_instance.get();
}
