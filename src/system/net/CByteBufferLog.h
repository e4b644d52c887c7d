#pragma once
// The one place where the byte buffer, the pool and the framing code write to
// the client log (DB, through the connection layer's log, which writes lines of
// other threads from the main thread). It holds no state of its own beyond an
// optional test sink.

#include <functional>
#include <string_view>

class CByteBufferLog {
public:
    enum class Level { Warning, Error };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Warning(std::string_view message);
    static void Error(std::string_view message);

    // Tests observe the lines here; pass an empty sink to restore the default.
    // Returns the sink that was set before.
    static Sink SetSink(Sink sink);
};
