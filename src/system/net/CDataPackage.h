#pragma once
// One message handed to the scripts: the body in the CByteBuffer content plus
// the header fields of the frame it came in. The header fields never enter the
// body, and clearing the body keeps them.

#include "system/net/CByteBuffer.h"

#include <cstdint>

class CDataPackage : public CByteBuffer {
public:
    static constexpr uint32_t MAGIC = 0xC0074346u;

    CDataPackage();

    uint32_t magic = MAGIC;
    uint8_t version = 0;
    uint32_t serialno = 0;     // serial of the received frame
    uint32_t servantname = 0;  // message id of the received frame
    uint32_t checksum = 0;
    uint16_t flag = 0;
    uint32_t size = 0;  // body length of the received frame
};
