#pragma once
// The start-up of the setup program: find the package in the program's own file, check
// it, extract the texts and pictures the wizard needs, ask, run the backdrop and the
// wizard, and delete what was extracted.

#include <QString>

enum class TSetupRun {
    Interactive,  // the question, the backdrop and the wizard
    Silent,       // no windows or questions: install, finish, print what was installed
};

struct TSetupOptions {
    TSetupRun Run = TSetupRun::Interactive;
    bool SetDefault = false;  // silent only: make the new saver the default one
};

// Runs the setup carried by `ownFile` (the running program's own file) and returns the
// program's exit code: 0 when it ran (or the file holds no package and the run is
// interactive), 1 when the package is damaged or refused, or anything failed.
int RunSetup(const QString& ownFile, const TSetupOptions& options = {});
