// script_api: writes the script API reference, read back from a Lua state
// that registered the whole export list, to the file given (or stdout).
// With --check FILE it compares instead and fails when FILE is out of date.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "system/all/BindCustom.h"
#include "system/all/ExportReference.h"

int main(int argc, char** argv) {
    engine::Engine::Instance();
    const std::string text = ExportReference::Generate(BindCustom::GetBindList());
    engine::Engine::Reset();
    if (argc == 3 && std::string_view(argv[1]) == "--check") {
        std::ifstream in(argv[2], std::ios::binary);
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == text) return 0;
        std::fprintf(stderr,
                     "script_api: %s does not match the bindings; rebuild the target script_api and commit it\n",
                     argv[2]);
        return 1;
    }
    if (argc == 2) {
        // Rewritten only when it changes, so an unchanged build touches nothing.
        std::ifstream in(argv[1], std::ios::binary);
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (old == text) return 0;
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out << text;
        return out ? 0 : 1;
    }
    if (argc == 1) {
        std::cout << text;
        return 0;
    }
    std::fprintf(stderr, "usage: script_api [FILE | --check FILE]\n");
    return 2;
}
