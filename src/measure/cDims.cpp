/*
 * Creates the dimension windows the registry owns and makes numbered keys.
 */
#include "measure/cDims.h"

#include "platform/vb/Vb.h"

frmDimensions* cDims::Add(const QString& vID, int* err) {
    if (err) *err = 0;
    // Tested before a window is built, so a taken key costs nothing: the caller gets null and
    // kErrDuplicateKey, and the existing window stays.
    if (windows_.Contains(vID)) {
        if (err) *err = kErrDuplicateKey;
        return nullptr;
    }
    auto window = std::make_unique<frmDimensions>();
    window->ID = vID;
    return windows_.Add(vID, std::move(window));
}

QString cDims::NewKey() {
    ++counter_;
    return vb::Format(counter_, QStringLiteral("00000")) + QStringLiteral("ID");
}
