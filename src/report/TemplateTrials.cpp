#include "report/TemplateTrials.h"

#include "db/Lib1.h"
#include "platform/jet/Jet.h"
#include "platform/vb/Vb.h"

#include <QFile>
#include <cmath>
#include <vector>

namespace {

// Every level's size from its own down to 1 point, and the margins between, are few: a run that needs more
// is not converging and is said as it met first.
constexpr int kMostTrials = 200;

} // namespace

QStringList TemplateTrials::Refusals(const PageHeadWatch::Meeting& first) {
    std::optional<double> margin;
    QString headWords;
    std::map<int, double> sizes;
    std::vector<int> order; // the levels named, in the order the trials met them
    std::map<int, PageHeadWatch::Meeting> levelMet;
    PageHeadWatch::Meeting met = first;
    bool clean = false, sizeless = false;
    for (int trial = 0; trial < kMostTrials && !clean && !sizeless; ++trial) {
        if (met.leastMargin > 0) {
            const double least = PageHeadWatch::MarginNamed(met.leastMargin);
            if (margin && *margin >= least) return {}; // met again below the margin that clears the head
            if (headWords.isEmpty()) headWords = met.words;
            margin = least;
        } else if (met.level >= 0) {
            if (!levelMet.contains(met.level)) {
                order.push_back(met.level);
                // The level's own font: a figure too wide for its column is set smaller than it.
                if (const auto own = fonts_.find(met.level); own != fonts_.end()) met.font = own->second;
                levelMet[met.level] = met;
            }
            const auto held = sizes.find(met.level);
            // Whole sizes, which the PDF sets as they are: 15.99 pt is set as 15.
            const double size =
                std::ceil(held == sizes.end() ? levelMet[met.level].font.size : held->second) - 1;
            sizes[met.level] = std::max(size, 0.0);
            if (size < 1) {
                sizeless = true;
                break;
            }
        } else {
            return {};
        }
        const std::optional<Outcome> outcome = Try(margin, sizes);
        if (!outcome) return {};
        clean = outcome->laidOut;
        if (!clean && outcome->met.words.isEmpty()) return {};
        met = outcome->met;
    }
    if (!clean && !sizeless) return {};
    if (clean && margin) margin = LeastMargin(margin, sizes);
    QStringList why;
    if (margin) why << headWords + "; " + PageHeadWatch::MarginAdvice(*margin);
    for (const int level : order)
        why << levelMet[level].words + "; " + PageHeadWatch::SizeAdvice(levelMet[level].font, sizes[level]);
    return why;
}

std::optional<double> TemplateTrials::LeastMargin(std::optional<double> margin,
                                                  const std::map<int, double>& sizes) {
    // With smaller fonts the template's own margin may print, or a smaller one than the first trial named.
    const std::optional<Outcome> own = Try(std::nullopt, sizes);
    if (!own) return margin;
    if (own->laidOut) return std::nullopt;
    if (!(own->met.leastMargin > 0)) return margin;
    const double least = PageHeadWatch::MarginNamed(own->met.leastMargin);
    if (least >= *margin) return margin;
    const std::optional<Outcome> smaller = Try(least, sizes);
    return smaller && smaller->laidOut ? least : *margin;
}

std::optional<TemplateTrials::Outcome> TemplateTrials::Try(std::optional<double> margin,
                                                           const std::map<int, double>& sizes) {
    if (!dir_.isValid()) return std::nullopt;
    // A new name each time: the last trial's run may still hold its copy open.
    const QString copy = dir_.filePath(QString("trial-%1.dvt").arg(++trials_));
    if (!Copy(margin, sizes, copy)) return std::nullopt;
    return run_(copy);
}

bool TemplateTrials::Copy(std::optional<double> margin, const std::map<int, double>& sizes,
                          const QString& copy) const {
    if (!QFile::copy(path_, copy)) return false;
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    jet::ConnectionPtr con = jet::Connection::Create();
    if (con->Open(copy) != 0) return false;
    for (const auto& [level, size] : sizes) {
        long long changed = 0;
        if (con->Execute(QStringLiteral("UPDATE Levels SET FontSize = ? WHERE [Level] = ?"), {size, level},
                         &changed) != 0 ||
            changed == 0)
            return false;
    }
    if (margin) {
        // Stored as the template editor stores it, in the user's decimal form.
        const QString general = TableExists(QStringLiteral("General"), con) ? QStringLiteral("General")
                                                                            : QStringLiteral("tblGeneral");
        long long changed = 0;
        if (con->Execute("UPDATE [" + general + "] SET [Value] = ? WHERE Name = 'TopMargin'",
                         {vb::CStr(*margin)}, &changed) != 0)
            return false;
        if (changed == 0 &&
            con->Execute("INSERT INTO [" + general + "] (Name, [Value]) VALUES ('TopMargin', ?)",
                         {vb::CStr(*margin)}) != 0)
            return false;
    }
    con->Close();
    return true;
}
