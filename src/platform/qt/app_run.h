#pragma once
// The whole program: configures the application builder, builds the context and runs the
// event loop until the application exits.

namespace brenvoly {

// Returns the process's exit code. `argc` and `argv` are main's.
int run(int& argc, char** argv);

}  // namespace brenvoly
