#pragma once
// A sum of many doubles that keeps what each addition rounds off: adding 1,000 amounts of 12,345,678,901.23
// in plain doubles gains 30 hundredths, this sum is the double nearest the true one. For figures of more
// digits than pence (a resource's cost, a formula's values), which must not be rounded one by one.

#include <cmath>

namespace vb {

class FineSum {
public:
    FineSum& operator+=(double value) {
        // The part of the smaller of the two that the addition loses, kept aside (Neumaier).
        const double t = sum_ + value;
        if (std::isfinite(t))
            lost_ += std::fabs(sum_) >= std::fabs(value) ? (sum_ - t) + value : (value - t) + sum_;
        sum_ = t;
        return *this;
    }
    double Value() const { return std::isfinite(sum_) ? sum_ + lost_ : sum_; }

private:
    double sum_ = 0;
    double lost_ = 0;
};

} // namespace vb
