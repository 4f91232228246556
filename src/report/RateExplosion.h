#pragma once
// The resource library's rate explosion, which sits above the report (Service<RateExplosion>, installed by
// the program): rebuilds the open bill's rate work table tblRatesTemp before a run reads it; 0 or the
// failure's number. Without one a run leaves the table as it is.

#include "core/Service.h"

class RateExplosion {
public:
    virtual ~RateExplosion() = default;
    virtual int RebuildRateTable() = 0;
};
