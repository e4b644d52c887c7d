#pragma once
// The creation record the scripts build for an avatar.

#include <cstdint>
#include <string>

class CAvatarData {
public:
    uint32_t uid = 0;
    bool isMyself = false;
    std::string assetName;  // carried for the scripts
    std::string assetPath;  // the asset loaded; its default substitute when needed
    int32_t avaType = 0;
    bool isUI = false;  // handed back only, never registered
    float posX = 0, posZ = 0;
    bool isInitCapsule = true;
};
