#pragma once

namespace tarvane {

/// Starts the program and runs its event loop; ends the process with the loop's exit code
/// (0), or with 101 when the start-up fails.
[[noreturn]] void run();

}  // namespace tarvane
