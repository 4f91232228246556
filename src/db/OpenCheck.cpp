#include "db/OpenCheck.h"

#include "core/mdlGlobal.h"
#include "platform/jet/FileInUse.h"
#include "platform/prompt/Prompt.h"
#include "platform/text/Pattern.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <new>

namespace {

const QByteArray kMagic("SQLite format 3");
const QString kNotReadable = QStringLiteral(
    "it is not a file Dunvary can read: its first page is damaged, or it is another kind of file");

// The file's own length against the length its first page gives: words that follow "… is damaged: " when
// its end is missing (as when a copy or a download was cut short), else empty.
QString CutShortWords(QFile& file, const QByteArray& head) {
    if (head.size() < 100) // within the header: cut short if what there is begins as a database does
        return kMagic.startsWith(head.left(kMagic.size())) ? QStringLiteral("it has been cut short")
                                                           : QString();
    const auto number = [&](int at) {
        return quint32(uchar(head[at])) << 24 | quint32(uchar(head[at + 1])) << 16 |
               quint32(uchar(head[at + 2])) << 8 | quint32(uchar(head[at + 3]));
    };
    const quint32 stored = quint32(uchar(head[16])) << 8 | uchar(head[17]);
    const quint32 pageSize = stored == 1 ? 65536 : stored;
    // The page count in the header is trusted only where the engine itself trusts it.
    if (!head.startsWith(kMagic) || pageSize < 512 || number(28) == 0 || number(24) != number(92)) return {};
    const qint64 whole = qint64(number(28)) * pageSize;
    if (file.size() >= whole) return {};
    return QStringLiteral("it has been cut short: it holds %1 of its %2 bytes").arg(file.size()).arg(whole);
}

// What the engine's words about a fault mean, said so that they follow "… is damaged: ".
QString DamageWords(const QString& path, const QString& fault) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        if (const QString cut = CutShortWords(file, file.read(100)); !cut.isEmpty()) return cut;
    static const text::Pattern disagrees(
        QStringLiteral("^(?:row \\d+ missing from|wrong # of entries in|entries that match no row in) "
                       "index (.+)$"));
    static const text::Pattern twice(QStringLiteral("^non-unique entry in index (.+)$"));
    static const text::Pattern noValue(QStringLiteral("^NULL value in ([^.]+)\\.(.+)$"));
    static const text::Pattern rule(QStringLiteral("^CHECK constraint failed in (.+)$"));
    if (const auto m = disagrees.match(fault); m.hasMatch())
        return "its index " + m.captured(1) +
               " does not match the rows of its table, so that rows looked up through it would be missed";
    if (const auto m = twice.match(fault); m.hasMatch())
        return "its index " + m.captured(1) + " holds a value twice that it may hold only once";
    if (const auto m = noValue.match(fault); m.hasMatch())
        return "a row of its table " + m.captured(1) + " has no value in " + m.captured(2) +
               ", which every row must have";
    if (const auto m = rule.match(fault); m.hasMatch())
        return "a row of its table " + m.captured(1) + " breaks a rule of that table";
    if (jet::IsNotDatabase({jet::kErrUnspecified, fault})) return kNotReadable;
    return QStringLiteral("some of its pages are damaged");
}

// The newest backup a compaction of `path` left, dated or not; empty when there is none.
QString LatestBackup(const QString& path) {
    const QFileInfo fi(path);
    const QString suffix = fi.fileName().mid(fi.fileName().lastIndexOf('.'));
    const QString base = fi.fileName().left(fi.fileName().size() - suffix.size()) + "_backup";
    const QRegularExpression dated("^" + QRegularExpression::escape(base) + "(-\\d{12})?" +
                                   QRegularExpression::escape(suffix) + "$");
    QFileInfo newest;
    const QDir backups(DataFolder + "Backups/");
    for (const QFileInfo& b : backups.entryInfoList(QDir::Files))
        if (dated.match(b.fileName()).hasMatch() &&
            (!newest.exists() || b.lastModified() > newest.lastModified()))
            newest = b;
    return newest.exists() ? newest.absoluteFilePath() : QString();
}

// "PATH " + what the file is, then that it is left alone and what to do: restore the backup, when the file
// was once a sound one of its kind.
QString RefusedFileText(const QString& path, const QString& what, bool restore) {
    QString text = path + " " + what + ". Dunvary has left the file as it was and does not open it.";
    if (!restore) return text;
    const QString backup = LatestBackup(path);
    return text + (backup.isEmpty() ? " Dunvary holds no backup of it in " + DataFolder +
                                          "Backups; restore a copy of it from your own backups."
                                    : " Restore the backup Dunvary made of it when it last opened it, " +
                                          backup + ": copy it in place of the damaged file.");
}

jet::Error Refused(const QString& text) {
    return {jet::kErrDamaged, text};
}

// What a file of each kind is called.
QString KindName(FileKind kind) {
    switch (kind) {
    case FileKind::Bill:
        return QStringLiteral("a bill");
    case FileKind::DescriptionLibrary:
        return QStringLiteral("a description library");
    case FileKind::SteelTable:
        return QStringLiteral("the steel table");
    case FileKind::PrinterTemplate:
        return QStringLiteral("a printer template");
    case FileKind::PriceBook:
        return QStringLiteral("a price book");
    case FileKind::Configuration:
        return QStringLiteral("a configuration database");
    case FileKind::Any:
        break;
    }
    return QStringLiteral("a Dunvary file");
}

bool Holds(const QStringList& names, const char* name) {
    return names.contains(QLatin1String(name), Qt::CaseInsensitive);
}

// The kind the file's tables make it; Any when they are of no kind Dunvary makes.
FileKind KindOfTables(const jet::ConnectionPtr& con, const QStringList& tables) {
    if (Holds(tables, "tblBillFonts")) return FileKind::Configuration;
    if (Holds(tables, "Levels") && (Holds(tables, "tblGeneral") || Holds(tables, "General")))
        return FileKind::PrinterTemplate;
    if (Holds(tables, "tblMainData")) {
        QStringList columns;
        for (const jet::ColumnInfo& c : jet::Catalog(con).Columns(QStringLiteral("tblMainData")))
            columns << c.name;
        // A bill's items carry their quantities; the steel table's rows their weight factors.
        if (Holds(tables, "tblCalculations") || Holds(columns, "Quantity")) return FileKind::Bill;
        if (Holds(columns, "Factor") && Holds(columns, "PrimaryCode")) return FileKind::SteelTable;
        if (Holds(columns, "Primary Code")) return FileKind::DescriptionLibrary;
        return FileKind::Any;
    }
    if (Holds(tables, "tblResources")) return FileKind::PriceBook;
    return FileKind::Any;
}

} // namespace

bool IsRefusedFile(const jet::Error& outcome) {
    return outcome.number == jet::kErrDamaged;
}

QString DamagedFileText(const QString& path, const QString& fault) {
    return RefusedFileText(path, "is damaged: " + DamageWords(path, fault), true);
}

jet::Error UncheckedFile(const QString& path, const QString& why) {
    return {kErrUnchecked, "Dunvary could not finish checking " + path + ": " + why +
                               ". The file is as it was: nothing was written to it, and nothing was found "
                               "wrong with it. Close other programs and open it again."};
}

jet::Error SoundnessRefusal(const QString& path, const jet::Soundness& found) {
    switch (found.verdict) {
    case jet::Soundness::Sound:
        return {};
    case jet::Soundness::Damaged:
        return Refused(DamagedFileText(path, found.words));
    case jet::Soundness::Unfinished:
        break;
    }
    return UncheckedFile(path, found.words);
}

jet::Error FileHeadRefusal(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {}; // missing or unreadable: the open says why
    if (file.size() == 0)
        return Refused(RefusedFileText(
            path,
            QStringLiteral("is empty: it holds 0 of the 512 or more bytes of any file Dunvary can open"),
            true));
    const QByteArray head = file.read(100);
    if (const QString cut = CutShortWords(file, head); !cut.isEmpty())
        return Refused(RefusedFileText(path, "is damaged: " + cut, true));
    if (head.startsWith(kMagic)) return {};
    return Refused(RefusedFileText(path, "is damaged: " + kNotReadable, true));
}

jet::Error FileKindRefusal(const jet::ConnectionPtr& con, const QString& path, FileKind expected) {
    const jet::Catalog catalog(con);
    const QStringList tables = catalog.Tables();
    if (const jet::Error& unread = catalog.LastError(); unread.number != 0)
        return unread.number == jet::kErrOutOfMemory ? UncheckedFile(path, kShortOfMemory)
                                                     : Refused(DamagedFileText(path, unread.description));
    // Start-up makes the tables a configuration lacks, and says which it cannot.
    if (tables.isEmpty() && expected != FileKind::Any && expected != FileKind::Configuration)
        return Refused(RefusedFileText(
            path, "is an empty database: it holds none of the tables of " + KindName(expected), true));
    // Tables of no kind Dunvary makes now (an older version's, another program's) are left to the open,
    // which says what it misses.
    const FileKind found = KindOfTables(con, tables);
    if (expected == FileKind::Any || found == FileKind::Any || found == expected) return {};
    const QString what = "is " + KindName(found) + ", not " + KindName(expected);
    // The configuration is not chosen but found in its place: what was there before is put back.
    if (expected == FileKind::Configuration) return Refused(RefusedFileText(path, what, true));
    return Refused(RefusedFileText(path, what, false) + " Choose " + KindName(expected) + ".");
}

namespace {

jet::Error CheckedRefusal(const QString& path, FileKind expected, jet::ConnectionPtr* checked) {
    // Read only: other reports may print with the same file at the same time; its rules are checked all the
    // same.
    if (jet::Error head = FileHeadRefusal(path); head.number != 0) return head;
    auto con = jet::Connection::Create();
    if (con->OpenReadOnly(path) != 0)
        return jet::IsDamaged(con->LastError()) ? Refused(DamagedFileText(path, con->LastError().description))
                                                : jet::Error{};
    // One read transaction for the check's reads: each would otherwise take and drop the file's lock (and
    // look for a journal) on its own. Without it they still run, each on its own.
    const bool together = con->TransactionLevel() == 0 && con->BeginTrans() == 0;
    jet::Error refusal = FileKindRefusal(con, path, expected);
    if (refusal.number == 0) {
        refusal = SoundnessRefusal(path, jet::CheckSoundness(con));
    }
    // Nothing was written: a transaction the engine ended itself on a failure is only forgotten.
    if (together && con->CommitTrans() != 0) con->RollbackTrans();
    if (checked && refusal.number == 0)
        *checked = std::move(con);
    else
        con->Close();
    return refusal;
}

} // namespace

jet::Error SoundFileRefusal(const QString& path, FileKind expected, jet::ConnectionPtr* checked) {
    // A shortage anywhere in the check (a lookup of the schema throws it) is a check that could not finish.
    try {
        return CheckedRefusal(path, expected, checked);
    } catch (const std::bad_alloc&) {
        return UncheckedFile(path, kShortOfMemory);
    }
}

void SayRefusedOpen(const jet::Error& refusal, const QString& title) {
    ui::MsgBox(refusal.description, IsRefusedFile(refusal) ? ui::vbCritical : ui::vbExclamation, title);
}
