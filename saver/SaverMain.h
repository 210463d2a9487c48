#pragma once

// The saver program from start to end: mode, package, the mode's window, cleanup.
// Returns the process exit code.
int RunSaver(int argc, char** argv);
