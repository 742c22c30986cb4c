// Puts the song library's calls into the start, the start-up menu and the
// command line, which reach it through hooks so that their tests can stand
// in for it.
#pragma once

namespace kvt {

void InstallLibraryHooks();

}  // namespace kvt
