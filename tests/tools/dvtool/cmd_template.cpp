// The printer template editor on a file, without its window: its page settings typed and saved, and its
// toolbar's tools.

#include "DvTool.h"
#include "DvToolSupport.h"

#include "core/mdlGlobal.h"
#include "platform/print/PrintEngine.h"
#include "report/TemplateEditor.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace {

// DataFolder is $DV_DATA_FOLDER, else the template's folder; ConfigFolder lies in it.
void UseFolders(const QString& templatePath) {
    QString data = QProcessEnvironment::systemEnvironment().value(QStringLiteral("DV_DATA_FOLDER"));
    // With the variable unset, a template /a/b/t.dvt gives DataFolder /a/b/ and ConfigFolder
    // /a/b/Config/.
    if (data.isEmpty()) data = QFileInfo(templatePath).absolutePath();
    // ConfigFolder is made by plain joining, so the slash must be there; without it /a/b would
    // become /a/bConfig/.
    if (!data.endsWith(u'/')) data += u'/';
    DataFolder = data;
    ConfigFolder = data + QStringLiteral("Config/");
    QDir().mkpath(ConfigFolder);
    // The editor's Load takes no path, so the commands call this function before they create the
    // editor.
    CurrentTemplatePath = QFileInfo(templatePath).absoluteFilePath();
}

// An invalid or null value becomes the word Null, which keeps it apart from an empty text. Doubles
// are cut to 15 significant digits to hide binary rounding: 0.1 + 0.2 prints as 0.3.
QString ValueOrNullWord(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("Null");
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// The table's rows: a heading line of field names, then one line of values per row.
void PrintRows(const jet::RecordsetPtr& rs, QTextStream& out) {
    if (!rs) return;
    QStringList names;
    for (int f = 0; f < rs->FieldCount(); ++f)
        names << rs->FieldName(f);
    out << names.join(u'\t') << "\n";
    // The walk moves the clone, not the recordset the caller passed in.
    const jet::RecordsetPtr rows = rs->Clone();
    for (rows->MoveFirst(); !rows->Eof(); rows->MoveNext()) {
        QStringList values;
        for (int f = 0; f < rows->FieldCount(); ++f)
            values << ValueOrNullWord(rows->Value(f));
        out << values.join(u'\t') << "\n";
    }
}

} // namespace

DV_COMMAND(
    template_settings, "template-settings TEMPLATE [save] [NAME=VALUE ...]",
    "loads the template editor on TEMPLATE, types or chooses each NAME=VALUE in its settings controls "
    "(messages on stderr), with save closes it; prints CONTROL<TAB>VALUE of every settings control and "
    "after save stored<TAB>KEY<TAB>VALUE of every name/value row in key order") {
    if (args.isEmpty()) {
        err << "usage: dvtool template-settings TEMPLATE [save] [NAME=VALUE ...]\n";
        return 2;
    }
    QStringList rest = args.mid(1);
    // The word counts only directly after TEMPLATE. Further on it is taken for a pair and refused,
    // as it has no equals sign.
    const bool save = !rest.isEmpty() && rest.first() == QLatin1String("save");
    if (save) rest.removeFirst();
    dvtool::EchoPrompter prompter(err);
    UseFolders(args[0]);
    TemplateEditor editor;
    if (!editor.Load()) return 1;
    for (const QString& pair : rest) {
        const qsizetype eq = pair.indexOf(u'=');
        // Catches both a missing sign (-1) and an empty name (0). The first sign splits the pair,
        // so A=b=c enters b=c in A, and A= enters an empty value.
        if (eq <= 0) {
            err << "not NAME=VALUE: " << pair << "\n";
            return 2;
        }
        // A message does not end the run: it goes to stderr and the next pair is still entered.
        const QString message = editor.Settings.Enter(pair.left(eq), pair.mid(eq + 1));
        if (!message.isEmpty()) err << message << "\n";
    }
    // Printed before Close, so these are the values the controls show after the entries, not what
    // the file holds.
    for (const auto& [control, value] : editor.Settings.Shown())
        out << control << "\t" << value << "\n";
    if (!save) return 0;
    // Copied while the editor is still open, since the name is needed after Close.
    const QString table = editor.GeneralTable;
    editor.Close();
    // The stored rows are read back over a connection of their own, after the editor has closed,
    // so they show what reached the file.
    jet::ConnectionPtr con = jet::Connection::Create();
    if (con->Open(CurrentTemplatePath.isEmpty() ? QFileInfo(args[0]).absoluteFilePath()
                                                : CurrentTemplatePath) != 0)
        return 1;
    const jet::RecordsetPtr rs = jet::Recordset::Create();
    if (rs->Open("SELECT Name, Value FROM [" + table + "] ORDER BY Name", con, true) != 0) return 1;
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
        out << "stored\t" << ValueOrNullWord(rs->Value(0)) << "\t" << ValueOrNullWord(rs->Value(1)) << "\n";
    return 0;
}

DV_COMMAND(
    template_tool, "template-tool TEMPLATE TOOL [GRID]",
    "loads the template editor on TEMPLATE, clicks the grid of table GRID (\"Page\" for the page "
    "numbers; none when omitted), runs TOOL (tAdd, tDelete or Preview) and closes; messages on stderr; "
    "prints the grid's table after the tool, or the preview's document") {
    if (args.size() < 2 || args.size() > 3) {
        err << "usage: dvtool template-tool TEMPLATE TOOL [GRID]\n";
        return 2;
    }
    dvtool::EchoPrompter prompter(err);
    UseFolders(args[0]);
    TemplateEditor editor;
    if (!editor.Load()) return 1;
    // Chosen after Load and before the tool runs; when GRID is omitted, the editor keeps the grid
    // it has after loading.
    if (args.size() > 2) editor.CurrentGrid = args[2];
    const QString& tool = args[1];
    if (tool == QLatin1String("tAdd")) {
        editor.tAdd();
    } else if (tool == QLatin1String("tDelete")) {
        editor.tDelete();
    } else if (tool == QLatin1String("Preview")) {
        // The handler prints each document that ends during Preview. It holds out by reference, so
        // the earlier handler is put back as soon as Preview returns.
        const print::EndDocHandler before =
            print::SetEndDocHandler([&out](std::shared_ptr<print::PrintDocument> doc, int) {
                for (const QString& line : doc->Dump())
                    out << line << "\n";
            });
        editor.Preview();
        print::SetEndDocHandler(before);
    } else {
        err << "unknown tool: " << tool << "\n";
        return 2;
    }
    // The table is asked for only after the tool has run, so an added or deleted row shows, and
    // before Close ends the editor's work. Preview has already printed through its handler.
    if (tool != QLatin1String("Preview")) PrintRows(editor.Table(editor.CurrentGrid), out);
    editor.Close();
    return 0;
}
