/*
 * Defines the defaulted constructor; header fields start at their in-class values.
 */
#include "system/net/CDataPackage.h"

CDataPackage::CDataPackage() = default;
