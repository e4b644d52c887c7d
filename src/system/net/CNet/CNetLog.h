#pragma once
// The one place where the net code (byte buffers, the pool, framing and the
// connection layer) writes to the client log. The network thread and the
// heartbeat timer thread log too, so this holds no state beyond an optional
// sink that tests install to read the lines.

#include <functional>
#include <string_view>

namespace CNet {

class CNetLog {
public:
    enum class Level { Info, Warning, Error };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);

    // Returns the sink set before; an empty sink restores the default.
    static Sink SetSink(Sink sink);
};

}  // namespace CNet
