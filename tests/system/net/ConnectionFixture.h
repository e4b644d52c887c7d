#pragma once
// Shared pieces of the connection tests: the Python game-server peer, log
// capture for the connection layer, and small waits that poll a condition
// with a generous deadline (never a fixed sleep).

#include "NetLogCapture.h"

#include "support/PeerProcess.h"
#include "system/net/CDataPackage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

// Polls until pred holds or the deadline passes; returns the last result.
inline bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::vector<uint8_t> Bytes(const CByteBuffer& b) {
    auto v = b.View();
    return {v.begin(), v.end()};
}

inline std::string Hex(const std::vector<uint8_t>& v) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (uint8_t c : v) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

inline std::vector<uint8_t> Unhex(const std::string& s) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        v.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return v;
}

// One frame as hex: the 12-byte header (serial, id, body length; u32 little
// endian each) and the body; len overrides the body length in the header.
inline std::string FrameHex(uint32_t serial, uint32_t id, const std::string& bodyHex, int64_t len = -1) {
    std::vector<uint8_t> h(12);
    uint32_t l = len < 0 ? uint32_t(bodyHex.size() / 2) : uint32_t(len);
    for (int i = 0; i < 4; ++i) {
        h[i] = uint8_t(serial >> (8 * i));
        h[4 + i] = uint8_t(id >> (8 * i));
        h[8 + i] = uint8_t(l >> (8 * i));
    }
    return Hex(h) + bodyHex;
}

// A body of n bytes with a pattern that shows shifts and swaps.
inline std::string PatternHex(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return Hex(v);
}

// The LOSE entry body: u16 1, the address text (1-byte length), i32 port.
inline std::vector<uint8_t> LoseBody(const std::string& address, int32_t port) {
    std::vector<uint8_t> v;
    v.reserve(7 + address.size());
    v.push_back(0x01);
    v.push_back(0x00);
    v.push_back(static_cast<uint8_t>(address.size()));
    for (char c : address) v.push_back(static_cast<uint8_t>(c));
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(uint32_t(port) >> (8 * i)));
    return v;
}

}  // namespace nettest
