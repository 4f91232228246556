#pragma once
// The steel weight table steel01.dvl of the configuration folder, as the steel window reads it: compacted
// with a backup copy when it is opened, then its items listed by PrimaryCode.

#include "platform/jet/Jet.h"

#include <QString>

class SteelLibrary {
public:
    ~SteelLibrary();

    // The steel table of a configuration folder.
    static QString PathIn(const QString& configFolder);

    // The set-up: compacts the file (leaving a backup copy), opens it and reads its items. When it cannot be
    // opened, "Connection to steel library failed" is shown and false returned; a failed read is reported.
    bool Open(const QString& configFolder);
    void Close();

    jet::ConnectionPtr conSteel;
    jet::RecordsetPtr rsSteel; // read-only: the list offers no edits
};
