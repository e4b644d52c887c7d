#include <cstdio>

int main() {
    std::puts("gameclient: start-up not built yet");
    return 0;
}
