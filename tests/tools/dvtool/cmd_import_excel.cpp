// Importing Excel bills: the heading row's columns, the wizard's guesses and the import.

#include "CommandHelpers.h"
#include "DvTool.h"
#include "DvToolSupport.h"
#include "import/clsImport.h"

using namespace dvtool;

namespace {

using cmdhelp::Option;

// Opens BOOK at heading row ROW of worksheet SHEET (default 1); false after printing the usage.
bool Start(clsImport& engine, const QStringList& args, const char* usage, QTextStream& err) {
    // The sheet may be left out, so its flag starts true and changes only when a given number is
    // read; the row is required, so its flag starts false.
    bool okRow = false, okSheet = true;
    const int row = args.value(1).toInt(&okRow);
    const int sheet = args.size() > 2 ? args[2].toInt(&okSheet) : 1;
    if (args.size() < 2 || args.size() > 3 || !okRow || !okSheet) {
        err << "usage: dvtool " << usage << "\n";
        return false;
    }
    // The path and the worksheet must be set before the call that reads the heading row, as that
    // call is given the row alone.
    engine.XLFilePath = args[0];
    engine.SetWorksheet(sheet);
    engine.ExcelSelectColumnsStart(std::nullopt, row);
    return true;
}

} // namespace

DV_COMMAND(xl_headers, "xl-headers BOOK ROW [SHEET]",
           "prints the columns of the heading row ROW as Headers") {
    // Set up before the engine, so that messages raised while the book is opened are counted by
    // Shown().
    EchoPrompter prompter(err);
    clsImport engine;
    if (!Start(engine, args, "xl-headers BOOK ROW [SHEET]", err)) return 2;
    out << engine.Headers << "\n";
    // Start answers false only for bad arguments. Trouble with the book itself is known from a
    // message having been shown, which makes the exit status 1.
    return prompter.Shown() ? 1 : 0;
}

DV_COMMAND(xl_guess, "xl-guess BOOK ROW [SHEET]",
           "prints the column the import wizard guesses for each field as FIELD<TAB>LABEL (N/A for none)") {
    EchoPrompter prompter(err);
    clsImport engine;
    if (!Start(engine, args, "xl-guess BOOK ROW [SHEET]", err)) return 2;
    const auto chosen = clsImport::GuessColumns(engine.HeaderEntries);
    // Each guess is a position in HeaderEntries, negative when no heading suits the field.
    for (int k = 0; k < 8; ++k)
        out << clsImport::FieldNames()[size_t(k)] << "\t"
            << (chosen[size_t(k)] < 0 ? QString("N/A") : engine.HeaderEntries[chosen[size_t(k)]].label)
            << "\n";
    return prompter.Shown() ? 1 : 0;
}

DV_COMMAND(
    import_excel,
    "import-excel BOOK OUT.dvp [row=N] [sheet=N] [cols=B,S,P,I,D,Q,U,R] [ratesonly] [config=CONFIG]",
    "imports the workbook's sheet into the project OUT (its rates in rates-only mode); prints each "
    "progress event as progress<TAB>P<TAB>TEXT, each line of the final message as summary<TAB>TEXT, then "
    "imported<TAB>N; exits 3 when a figure of the sheet was neither read, counted as a total nor named") {
    if (args.size() < 2) {
        err << "usage: dvtool import-excel BOOK OUT.dvp [row=N] [sheet=N] [cols=B,S,P,I,D,Q,U,R] [ratesonly] "
               "[config=CONFIG]\n";
        return 2;
    }
    if (!OpenConfig(Option(args, 2, "config"), err)) return 1;
    EchoPrompter prompter(err);
    clsImport engine;
    engine.XLFilePath = args[0];
    engine.ProjectFilePath = args[1];
    engine.RatesOnly = args.mid(2).contains("ratesonly");
    const QString row = Option(args, 2, "row"), sheet = Option(args, 2, "sheet");
    const int headerRow = row.isEmpty() ? 1 : row.toInt();
    engine.SetWorksheet(sheet.isEmpty() ? 1 : sheet.toInt());
    engine.ExcelSelectColumnsStart(std::nullopt, headerRow);
    // A message at this stage means the heading row was not read properly, so the command stops
    // before ExcelImport runs.
    if (prompter.Shown()) return 1;
    std::array<int, 8> cols{};
    if (const QString given = Option(args, 2, "cols"); !given.isEmpty()) {
        // Eight numbers in the order of the usage text, with 0 for a field that has no column.
        // cols=0,0,0,1,2,3,4,5 puts the item reference in column 1, the description in 2, the
        // quantity in 3, the units in 4 and the rate in 5.
        const QStringList parts = given.split(',');
        if (parts.size() != 8) {
            err << "cols= takes eight column numbers\n";
            return 2;
        }
        for (int k = 0; k < 8; ++k)
            cols[size_t(k)] = parts[k].toInt();
    } else {
        const auto chosen = clsImport::GuessColumns(engine.HeaderEntries);
        // Turns the guessed position into a sheet column, which is what the import takes: position
        // 2 whose entry has column 4 gives 4, and a negative guess gives 0.
        for (int k = 0; k < 8; ++k)
            cols[size_t(k)] = chosen[size_t(k)] < 0 ? 0 : engine.HeaderEntries[chosen[size_t(k)]].column;
    }
    // Connected before ExcelImport so that its events are printed as they come. The lambda holds
    // out by reference, which is sound because the engine ends with this function.
    QObject::connect(&engine, &clsImport::ImportProgressUpdate, [&out](int percent, const QString& text) {
        out << "progress\t" << percent << "\t" << text << "\n";
    });
    ImportColumns c;
    // The positions follow the B,S,P,I,D,Q,U,R order of cols=; changing one side alone would send
    // figures to the wrong field.
    c.bill = cols[0];
    c.section = cols[1];
    c.page = cols[2];
    c.itemRef = cols[3];
    c.description = cols[4];
    c.quantity = cols[5];
    c.units = cols[6];
    c.rate = cols[7];
    c.headerRow = headerRow;
    c.worksheet = engine.Worksheet();
    const ImportOutcome outcome = engine.ExcelImport(c);
    if (outcome.number != 0) {
        err << outcome.description << " (" << outcome.number << ")\n";
        return 1;
    }
    // The summary may run over several lines; each gets its own prefix so that the output can be
    // read line by line.
    for (const QString& line : outcome.Summary().split(u'\n'))
        out << "summary\t" << line << "\n";
    out << "imported\t" << outcome.items << "\n";
    // A figure of the sheet that was neither read, counted as a total nor named fails the run.
    if (outcome.figuresWithoutFate > 0) {
        // By now the import has run and its summary and count are printed; status 3 tells this
        // case from an import that failed with 1.
        err << outcome.figuresWithoutFate << " figures of the sheet have no fate\n";
        return 3;
    }
    return 0;
}
