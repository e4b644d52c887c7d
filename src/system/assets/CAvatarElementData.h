#pragma once
// A part change record the scripts build for an avatar: which slot, and the
// part's asset inside its folder. Lives here because the catalogue checks it
// before the world view loads the part.

#include <cstdint>
#include <string>

struct CAvatarElementData {
    uint32_t avatarID = 0;
    std::string part;
    std::string partAssetName;
    std::string partFolderName;

    void SetData(const std::string& p, const std::string& assetName, const std::string& folderName) {
        part = p;
        partAssetName = assetName;
        partFolderName = folderName;
    }
};
