// The engine's way out when a load cannot go on.
#pragma once
#include <functional>
#include <string>

namespace kvt {

// Releases the devices, shows the message and ends the program.
[[noreturn]] void FatalError(const std::string& title, const std::string& message);

// The program's exit procedure (it saves and ends the process); installed
// at start, since it lives above the engine.
void SetFatalExitProcedure(void (*exitProcedure)());

// Tests intercept the fatal path: the hook runs instead of the exit and must
// not return (it throws).
void SetFatalErrorHook(std::function<void(const std::string&, const std::string&)> hook);

}  // namespace kvt
