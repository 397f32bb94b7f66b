// The installer: asks for the source and destination drives, copies the distribution into
// \TALVOREN on the destination, keeping the user's location.dat on an update (and a cty.dat
// of a later release than the distribution's), and starts the program once.
#pragma once

// Runs the whole dialogue on the installer's console and drives; the exit status.
int install_main();
