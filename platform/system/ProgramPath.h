#pragma once
#include <QString>

// The absolute path the program was started as: argv[0] made absolute against the
// current folder, or looked up in PATH when it has no separator. Symbolic links are not
// followed, so a link named after a package finds that package's files beside it.
QString ProgramPathFromArgv0(const char* argv0);
