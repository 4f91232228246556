#pragma once
// A walk starts the program as on a new machine: a home folder of its own, with the configuration, data and
// cache folders and the temporary folder (where the one-instance lock lives) inside it.

#include <QTemporaryDir>

// Points the environment at `home`; false when the folder could not be made.
bool UseFreshHome(const QTemporaryDir& home);
