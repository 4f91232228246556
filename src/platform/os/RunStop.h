#pragma once
// A user's request to stop one run. The run makes its own stop, hands a copy to the window that shows its
// Abort (or Cancel) and polls it; every copy shares the one request, and a new stop starts unrequested. So
// a stop asked of one run never reaches another, and nothing is left to clear when a run begins.

#include <memory>

namespace os {

class RunStop {
public:
    RunStop() : requested_(std::make_shared<bool>(false)) {}

    // Asks the run to stop at its next poll (the window's Abort).
    void Request() const { *requested_ = true; }
    bool Requested() const { return *requested_; }

private:
    std::shared_ptr<bool> requested_;
};

} // namespace os
