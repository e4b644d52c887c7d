#include "engine/SystemInfo.h"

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

const std::string& SystemInfo::GetDeviceUniqueIdentifier() { return g.uid; }
void SystemInfo::SetDeviceUniqueIdentifier(const std::string& v) { g.uid = v; }
const std::string& SystemInfo::GetDeviceModel() { return g.model; }
void SystemInfo::SetDeviceModel(const std::string& v) { g.model = v; }
const std::string& SystemInfo::GetDeviceName() { return g.name; }
void SystemInfo::SetDeviceName(const std::string& v) { g.name = v; }
const std::string& SystemInfo::GetOperatingSystem() { return g.os; }
void SystemInfo::SetOperatingSystem(const std::string& v) { g.os = v; }
int SystemInfo::GetSystemMemorySize() { return g.memory; }
void SystemInfo::SetSystemMemorySize(int mb) { g.memory = mb; }
int SystemInfo::GetGraphicsMemorySize() { return g.gfxMemory; }
void SystemInfo::SetGraphicsMemorySize(int mb) { g.gfxMemory = mb; }
int SystemInfo::GetProcessorCount() { return g.cpus; }
void SystemInfo::SetProcessorCount(int n) { g.cpus = n; }
void SystemInfo::Reset() { g = Info{}; }

}  // namespace engine
