#pragma once
// What the callers of the print engine share without a window: the mode that ends a document into the
// preview, and the message shown when a document cannot be started.

#include <QString>

namespace print {

constexpr int kEndDocPreview = 4;

// "Error initializing the document:" immediately followed by the handle, or with signedForm by the handle in
// the signed-number form (a blank where a minus sign would stand: " 0", "-1").
QString StartFailureText(int handle, bool signedForm = false);
// When handle is 0 or less, shows StartFailureText in a message box with only OK and returns true.
bool ReportStartFailure(int handle, bool signedForm = false);

} // namespace print
