// tests/support holds the engine harness, the Lua fixture and the peer launcher.
