/*
 * Neutral defaults for the hooks: every entry is unpacked and nothing is reported.
 */
#include "system/archive/UnzipCallback.h"

bool UtilityZip::UnzipCallback::OnPreUnzip(const ZipEntry&) { return true; }
void UtilityZip::UnzipCallback::OnPostUnzip(const ZipEntry&) {}
void UtilityZip::UnzipCallback::OnFinished(bool) {}
