#include "platform/text/Pattern.h"

#include <new>

namespace text {

namespace {

std::atomic<int> failingCompiles{0};

} // namespace

Pattern::Pattern(const QString& pattern, QRegularExpression::PatternOptions options)
    : pattern_(pattern), options_(options), re_(Make()) {}

QRegularExpression Pattern::Make() const {
    // An unbalanced group compiles to nothing, as an expression whose compile ran out of memory.
    for (int left = failingCompiles.load(); left > 0;)
        if (failingCompiles.compare_exchange_weak(left, left - 1))
            return QRegularExpression(QStringLiteral("("));
    return QRegularExpression(pattern_, options_);
}

QRegularExpression Pattern::Regex() const {
    if (compiled_.load(std::memory_order_acquire)) return re_;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!compiled_.load(std::memory_order_relaxed)) {
        // isValid() compiles; Qt never tries again on an object whose compile failed.
        if (!re_.isValid()) {
            re_ = Make();
            if (!re_.isValid()) throw std::bad_alloc();
        }
        compiled_.store(true, std::memory_order_release);
    }
    return re_;
}

FailingCompiles::FailingCompiles(int count) {
    failingCompiles.store(count);
}

FailingCompiles::~FailingCompiles() {
    failingCompiles.store(0);
}

} // namespace text
