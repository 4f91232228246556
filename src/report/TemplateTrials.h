#pragma once
// What a refusal for lines set over one another names: the run is tried again on copies of its printer
// template, with the top margin raised and the offending levels' fonts made smaller a point at a time, until
// the bill as the run lays it out prints with no two lines meeting. The sizes and margin named are then
// known to print the bill, not worked out from the first pair of lines that met.

#include "report/PageHeadWatch.h"

#include <QTemporaryDir>
#include <functional>
#include <map>
#include <optional>

class TemplateTrials {
public:
    // How a run tried on a copy ended: every page laid out with no two lines meeting, or the first meeting
    // (none when it stopped for something else).
    struct Outcome {
        bool laidOut = false;
        PageHeadWatch::Meeting met;
    };
    using Run = std::function<Outcome(const QString& templatePath)>;
    // `fonts`: the template's level fonts, by level.
    TemplateTrials(QString templatePath, std::map<int, print::PrintFont> fonts, Run run)
        : path_(std::move(templatePath)), fonts_(std::move(fonts)), run_(std::move(run)) {}

    // The reasons of the refusal for `first`, the meeting of the run on the template as it is: the margin
    // and each level's font that stop the run, each with what prints; empty when the trials cannot tell
    // (a copy not made, a trial stopped for something else).
    QStringList Refusals(const PageHeadWatch::Meeting& first);

private:
    // A trial on a fresh copy with the top margin (none: the template's own) and the levels' sizes given.
    std::optional<Outcome> Try(std::optional<double> margin, const std::map<int, double>& sizes);
    bool Copy(std::optional<double> margin, const std::map<int, double>& sizes, const QString& copy) const;
    // The margin named, made as small as prints with the sizes named.
    std::optional<double> LeastMargin(std::optional<double> margin, const std::map<int, double>& sizes);

    QString path_;
    std::map<int, print::PrintFont> fonts_;
    Run run_;
    QTemporaryDir dir_;
    int trials_ = 0;
};
