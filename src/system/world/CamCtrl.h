#pragma once
// The follow camera. Least form: its instance getter and whether it follows
// (off while a scene loads).

#include <cstdint>
#include <memory>

class CamCtrl {
public:
    static std::shared_ptr<CamCtrl> g_instance;
    static CamCtrl* getInstance();

    void SetEnabled(bool on) { m_enabled = on; }
    bool IsEnabled() const { return m_enabled; }

    // Whether the camera follows the local player; the avatar registry's
    // window checks run only then.
    bool isFollow = true;
    // Half sides, in cells, of the windows around the local player in which
    // avatars show and static avatars animate.
    int32_t m_activeDisOfAvatar = 8;
    int32_t m_activeDisOfStaticAvatar = 8;

private:
    bool m_enabled = true;
};
