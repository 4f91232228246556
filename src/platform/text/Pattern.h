#pragma once
// A regular expression kept for the program's life (a static). Qt compiles an expression on its first use
// and, when that compile fails for want of memory, leaves the object invalid for good: every later match
// finds nothing, without a word. A Pattern hands out its expression compiled: one whose compile failed is
// made again from the pattern, and one that still cannot be compiled is a shortage of memory, thrown as
// std::bad_alloc. Safe to use from several threads at once; once compiled, a use costs a flag's read and
// the copy of a shared expression.

#include <QRegularExpression>
#include <QString>
#include <atomic>
#include <mutex>

namespace text {

class Pattern {
public:
    explicit Pattern(const QString& pattern,
                     QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption);
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // The expression, compiled. Throws std::bad_alloc when it cannot be compiled even when made anew.
    QRegularExpression Regex() const;
    // So that the QString members that take an expression (split, remove, contains...) take a Pattern.
    operator QRegularExpression() const { return Regex(); }

    QRegularExpressionMatch match(const QString& subject, qsizetype offset = 0) const {
        return Regex().match(subject, offset);
    }
    QRegularExpressionMatchIterator globalMatch(const QString& subject, qsizetype offset = 0) const {
        return Regex().globalMatch(subject, offset);
    }

private:
    QRegularExpression Make() const;

    const QString pattern_;
    const QRegularExpression::PatternOptions options_;
    mutable std::mutex mutex_;
    mutable std::atomic<bool> compiled_{false};
    mutable QRegularExpression re_; // written only before compiled_ is set
};

// For tests: while one lives, the next `count` expressions that Patterns make fail to compile, as they
// would under a shortage of memory.
class FailingCompiles {
public:
    explicit FailingCompiles(int count);
    ~FailingCompiles();
    FailingCompiles(const FailingCompiles&) = delete;
    FailingCompiles& operator=(const FailingCompiles&) = delete;
};

} // namespace text
