#pragma once
// The follow camera. Least form: its instance getter and whether it follows
// (off while a scene loads).

#include <memory>

class CamCtrl {
public:
    static std::shared_ptr<CamCtrl> g_instance;
    static CamCtrl* getInstance();

    void SetEnabled(bool on) { m_enabled = on; }
    bool IsEnabled() const { return m_enabled; }

private:
    bool m_enabled = true;
};
