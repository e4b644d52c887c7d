#pragma once
// Unzip callback that reports the result together with the path it was made
// for (the hot update deletes a zip once it has been unpacked).

#include <functional>
#include <string>

#include "system/archive/UnzipCallback.h"

class UtilityZip::UnzipCallback_Zip : public UtilityZip::UnzipCallback {
public:
    using ON_FINISHED = std::function<void(bool result, const std::string& path)>;

    explicit UnzipCallback_Zip(std::string savePath) : _savePath(std::move(savePath)) {}

    void OnFinished(bool result) override;

    std::string _savePath;
    ON_FINISHED onFinished;
};
