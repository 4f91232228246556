#pragma once
// The resource library's rate explosion, which sits above the report (Service<RateExplosion>, installed by
// the program): rebuilds the open bill's rate work table tblRatesTemp before a run reads it; 0 or the
// failure's number. A composite's build-up line whose resource the bill does not hold is left out rather than
// stopping the rebuild, and named in `leftOut` ("composite \"Fence\" lacks resource 7 \"Labourer\""). Without
// one a run leaves the table as it is.

#include "core/Service.h"

#include <QStringList>

class RateExplosion {
public:
    virtual ~RateExplosion() = default;
    virtual int RebuildRateTable(QStringList& leftOut) = 0;
};
