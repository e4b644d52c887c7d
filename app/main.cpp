// gameclient: the headless client on a game folder (default: the bundled
// demo). Everything it does is gameclient::RunClient, which a host program
// can call from its own main in the same way.

#include "client/GameClient.h"

int main(int argc, char** argv) { return gameclient::RunClient(argc, argv); }
