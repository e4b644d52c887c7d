/*
 * By default entries pass and the other hooks do nothing.
 */
#include "system/archive/ZipCallback.h"

bool UtilityZip::ZipCallback::OnPreZip(const ZipEntry&) { return true; }
void UtilityZip::ZipCallback::OnPostZip(const ZipEntry&) {}
void UtilityZip::ZipCallback::OnFinished(bool) {}
