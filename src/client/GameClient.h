#pragma once
// Runs the client from a host program's main:
//
//     #include "client/GameClient.h"
//     int main(int argc, char** argv) { return gameclient::RunClient(argc, argv); }
//
// RunClient reads the command line (gameclient --help lists it), sets up the
// engine's folders and console, installs the system's services, loads the
// first scene "Main" from the game folder and runs frames until the scripts
// quit (or --frames). A host adds its own script classes before the call
// with BindCustom::AddExport (system/all/BindCustom.h).
//
// Exit status: 0 the run ended cleanly, 1 the game folder has no usable
// scene "Main", 2 bad options, 3 the run ended but the scripts reported
// errors (each one is in the log with its traceback).

#include <string>

namespace gameclient {

enum ExitStatus { kExitOk = 0, kExitNoScene = 1, kExitBadOptions = 2, kExitScriptErrors = 3 };

// The project's version ("0.1.0").
const char* Version();

// The user's data folder: $XDG_DATA_HOME when absolute, else
// ~/.local/share; empty when neither is known.
std::string UserDataHome();

// The writable folder a game gets when none is given: its own folder below
// <UserDataHome()>/gameclient/ (gamedata/ in the current folder when the
// user has no home), named after the game folder and told apart by its
// absolute path, so two games never share settings.
std::string DefaultWritableFolder(const std::string& gameFolder);

int RunClient(int argc, char** argv);

}  // namespace gameclient
