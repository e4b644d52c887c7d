#pragma once
// Hooks around packing: OnPreZip may skip an entry (a skipped folder skips
// everything below it).

#include "system/archive/UtilityZip.h"

class UtilityZip::ZipCallback {
public:
    virtual ~ZipCallback() = default;
    virtual bool OnPreZip(const ZipEntry& entry);
    virtual void OnPostZip(const ZipEntry& entry);
    virtual void OnFinished(bool result);

protected:
    ZipCallback() = default;
};
