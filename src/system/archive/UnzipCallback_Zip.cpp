/*
 * Passes the result on with the stored path when a listener is set.
 */
#include "system/archive/UnzipCallback_Zip.h"

void UtilityZip::UnzipCallback_Zip::OnFinished(bool result) {
    if (onFinished) onFinished(result, _savePath);
}
