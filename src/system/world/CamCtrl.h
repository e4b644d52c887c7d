#pragma once
// The follow camera. Least form: only its instance getter.

#include <memory>

class CamCtrl {
public:
    static std::shared_ptr<CamCtrl> g_instance;
    static CamCtrl* getInstance();
};
