#pragma once
// Receiver of the hall pipe's messages and of the end of its link.

#include <cstdint>
#include <vector>

namespace XoGameMsg {

class NamedPipeClient;

class INamedPipeClientCallBack {
public:
    virtual ~INamedPipeClientCallBack() = default;
    virtual void OnReceiveMsg(int32_t cmd, const std::vector<uint8_t>& data) = 0;
    virtual void OnConnectionBroken(NamedPipeClient& client) = 0;
};

}  // namespace XoGameMsg
