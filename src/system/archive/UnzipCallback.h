#pragma once
// Hooks around unpacking: OnPreUnzip may skip an entry; OnFinished is called
// exactly once per unpacking call with its result.

#include "system/archive/UtilityZip.h"

class UtilityZip::UnzipCallback {
public:
    virtual ~UnzipCallback() = default;
    virtual bool OnPreUnzip(const ZipEntry& entry);
    virtual void OnPostUnzip(const ZipEntry& entry);
    virtual void OnFinished(bool result);

protected:
    UnzipCallback() = default;
};
