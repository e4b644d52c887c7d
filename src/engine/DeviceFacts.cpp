/*
 * Keeps one process-wide set of device figures with fixed defaults, which the getters read and the
 * setters overwrite; the real machine is not asked. There is no lock, so a write must not overlap
 * a read on another thread.
 */
#include "engine/DeviceFacts.h"

namespace engine {

namespace {
struct Info {
    std::string uid = "0123456789abcdef0123456789abcdef";
    std::string model = "Headless Device";
    std::string name = "headless";
    std::string os = "Android OS 13 / API-33";
    int memory = 4096;
    int gfxMemory = 1024;
    int cpus = 8;
};
Info g;
}  // namespace

const std::string& DeviceFacts::GetDeviceUniqueIdentifier() { return g.uid; }
void DeviceFacts::SetDeviceUniqueIdentifier(const std::string& v) { g.uid = v; }
const std::string& DeviceFacts::GetDeviceModel() { return g.model; }
void DeviceFacts::SetDeviceModel(const std::string& v) { g.model = v; }
const std::string& DeviceFacts::GetDeviceName() { return g.name; }
void DeviceFacts::SetDeviceName(const std::string& v) { g.name = v; }
const std::string& DeviceFacts::GetOperatingSystem() { return g.os; }
void DeviceFacts::SetOperatingSystem(const std::string& v) { g.os = v; }
int DeviceFacts::GetSystemMemorySize() { return g.memory; }
void DeviceFacts::SetSystemMemorySize(int mb) { g.memory = mb; }
int DeviceFacts::GetGraphicsMemorySize() { return g.gfxMemory; }
void DeviceFacts::SetGraphicsMemorySize(int mb) { g.gfxMemory = mb; }
int DeviceFacts::GetProcessorCount() { return g.cpus; }
void DeviceFacts::SetProcessorCount(int n) { g.cpus = n; }
// Assigning a fresh Info brings back the initialisers above, so a field added there with a default
// is reset too, without a change here.
void DeviceFacts::Reset() { g = Info{}; }

}  // namespace engine
