/*
 * Holds the caller for a given time by alternating turns of the event pump with short sleeps,
 * measured on a monotonic timer.
 */
#include "core/Wait.h"

#include "platform/prompt/Prompt.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cmath>

void WaitSeconds(double seconds) {
    QElapsedTimer clock;
    clock.start();
    if (qEnvironmentVariableIntValue("DV_NO_PAUSES") == 1) seconds = 0;
    // Rounded up to whole milliseconds, so 0.0015 becomes 2; a negative wait counts as 0.
    const qint64 wanted = static_cast<qint64>(std::ceil(std::max(0.0, seconds) * 1000.0));
    for (;;) {
        ui::DoEvents();
        const qint64 left = wanted - clock.elapsed();
        if (left < 0) break;
        // Rests between turns of the pump instead of spinning the processor.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left + 1, 10)));
    }
}
