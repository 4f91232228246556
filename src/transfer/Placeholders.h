#pragma once
// Stand-ins, by their own names, for the parts of the lower grid that later work builds. None of them changes
// any data; each is replaced when the real one arrives.

#include <QVariant>

// The rate build-up of lower-grid item `lngSourceId` copied to bill item `lngDestId` with the entry's rate.
// The stand-in copies no lines. 0.
inline int CopyItemRates(qint32 /*lngSourceId*/, qint32 /*lngDestId*/, const QVariant& /*rate*/) {
    return 0;
}
