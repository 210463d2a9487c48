#pragma once
// `Install --silent`: the wizard's steps without windows or questions.

#include "setup/InstallData.h"
#include "setup/UnitMain.h"

class QIODevice;

// Runs the install step and the finish actions (making the saver the default one only
// when `setDefault`), prints every installed item on standard output and returns 0; on a
// failure prints the reason on standard error and returns 1. `package` stands at the
// first install entry.
int InstallSilently(const TInstallData& data, QIODevice& package, const TWizardPlace& place, bool setDefault);
