/*
 * Holds the main window's menus, toolbars and status bar as one constant table and turns it into
 * live bands and tools. BuildMainBands walks the table from top to bottom, adds a band for each
 * entry, then fills it with that entry's tools, so the order of the table decides both the order
 * on screen and the tool ids. Submenus are bands of their own, tied to the tool that opens them by
 * key alone. Button styles and the layout come last, when every band exists.
 */
#include "shell/MainBands.h"

#include "platform/bars/ActiveBar.h"
#include "shell/ShellIcons.h"

#include <QKeySequence>
#include <QToolBar>
#include <vector>

namespace {

using bars::BandKind;
using bars::ToolKind;

// One tool as the table states it. Entries name their fields, and C++ wants those names in the
// order declared here, so moving a field breaks the entries that use it. The pointers refer to
// string literals, which live as long as the program, so nothing is copied or freed.
struct ToolDesign {
    // The one field without a default: an entry that leaves it out still compiles and gets a null
    // pointer. A key is unique only within its band ("copy" stands in pfrmEdit, pfrmTools and
    // barProject), so a tool is identified by band and key together.
    const char* key;
    const char* caption = "";
    const char* tip = "";
    const char* description = "";
    // Key of the band this tool drops down. It has to match a BandDesign key exactly; the compiler
    // does not check it.
    const char* opens = "";
    // Key sequence as text, such as "Ctrl+Z". A command found in several bands has it in one of
    // them only: undo carries it in pfrmEdit but not in pfrmTools or barProject, because Qt treats
    // a key shared by two active actions as ambiguous.
    const char* shortcut = "";
    // Menu entries and toolbar buttons alike are Button; a tool that opens a submenu is also a
    // Button, with `opens` filled. Only separators and the two tools of mainStatus state another
    // kind.
    ToolKind kind = ToolKind::Button;
    // Affects only the visibility at the start. A hidden tool is still created and takes an id, so
    // it can be shown later without being built.
    bool hidden = false;
};

// One band with its tools in display order. Its fields have no defaults and are filled by
// position, so key and caption, both plain text, could be swapped without a compile error.
struct BandDesign {
    const char* key;
    const char* caption;
    // MenuBar for mnuMain and mnuProject, Submenu for the bands that tools open, Toolbar for
    // barMain and barProject, Status for mainStatus.
    BandKind kind;
    std::vector<ToolDesign> tools;
};

// Short name that keeps the separator rows readable. A separator is a full tool with its own key
// and id, so where a band has several, each has a different key, such as tSep1 and tSep2 in
// pfrmFile.
constexpr ToolKind Sep = ToolKind::Separator;

// The table is built on the first call and kept until the program ends, so the returned reference
// and the text pointers in it stay valid for any caller.
const std::vector<BandDesign>& Design() {
    // Some submenus serve both menu bars: mainNew, tMainOpen and mainImport open from mainFile and
    // from pfrmFile, and mainHelp from mnuMain and mnuProject. A change to one of these shows in
    // both places. An ampersand in a caption marks the access key, so "E&xit" answers to x.
    static const std::vector<BandDesign> design = {
        {"mnuMain",
         "Main Menu",
         BandKind::MenuBar,
         {{.key = "miFile", .caption = "&File", .opens = "mainFile"},
          {.key = "miTools", .caption = "&Tools", .opens = "mainTools"},
          {.key = "miHelp", .caption = "&Help", .opens = "mainHelp"}}},
        {"mainFile",
         "File Submenu",
         BandKind::Submenu,
         {{.key = "tNew", .caption = "&New", .opens = "mainNew"},
          {.key = "tOpen", .caption = "&Open", .opens = "tMainOpen"},
          {.key = "tImport", .caption = "&Import Data", .opens = "mainImport"},
          {.key = "Separator", .kind = Sep},
          {.key = "tSep2", .kind = Sep},
          {.key = "tExit", .caption = "E&xit"}}},
        {"pfrmEdit",
         "Edit Submenu",
         BandKind::Submenu,
         {{.key = "undo", .caption = "&Undo", .shortcut = "Ctrl+Z"},
          {.key = "Sep", .kind = Sep},
          {.key = "delete", .caption = "&Delete"},
          {.key = "copy", .caption = "&Copy"},
          {.key = "tOpenTemplate", .caption = "&Printer Template"},
          {.key = "selectall", .caption = "Select &All", .shortcut = "Ctrl+A"},
          {.key = "deselect", .caption = "D&eSelect", .shortcut = "Ctrl+D"},
          {.key = "filter", .caption = "&Filter"}}},
        {"mainTools",
         "Tools Submenu",
         BandKind::Submenu,
         {{.key = "tOpenBill", .caption = "Open &Bill"},
          {.key = "tOpenDescLibrary", .caption = "Open Description &Library"},
          {.key = "tOpenTemplate", .caption = "Open Printer &Template"},
          {.key = "tOpenResLibrary", .caption = "Open &Resource Library"},
          {.key = "tOpenSteelLibrary",
           .caption = "Open Steel Library",
           .description = "open steel library",
           .hidden = true},
          {.key = "Tool78", .kind = Sep},
          {.key = "tOptions", .caption = "&Options"},
          {.key = "tCompact", .caption = "&Compact File"},
          {.key = "tReset", .caption = "Re&set Table Defaults"},
          {.key = "tdeletemru", .caption = "Reset MRU", .description = "Reset MRU"},
          {.key = "registertab", .caption = "Re&gister Tab"},
          {.key = "tUpdateRes", .caption = "&Update Res Library"},
          {.key = "importcite", .caption = "Import from CITE", .hidden = true},
          {.key = "tTest", .caption = "Test", .hidden = true}}},
        {"mainHelp",
         "Help Submenu",
         BandKind::Submenu,
         {{.key = "tContents", .caption = "&Contents"},
          {.key = "tAbout", .caption = "&About"},
          {.key = "tUpdates", .caption = "Check for updates"}}},
        {"mainNew",
         "New Submenu",
         BandKind::Submenu,
         {{.key = "tBill", .caption = "&Bill"},
          {.key = "tDescriptionLibrary", .caption = "&Description Library"},
          {.key = "tResourceLibrary", .caption = "&Resource Library", .hidden = true},
          {.key = "tTest", .caption = "Test", .hidden = true}}},
        {"mainStatus",
         "Status",
         BandKind::Status,
         {{.key = "lStatus", .kind = ToolKind::Label}, {.key = "Progress", .kind = ToolKind::Host}}},
        {"mnuProject",
         "Project Menu",
         BandKind::MenuBar,
         {{.key = "File", .caption = "&File", .opens = "pfrmFile"},
          {.key = "Edit", .caption = "&Edit", .opens = "pfrmEdit"},
          {.key = "tView", .caption = "&View", .opens = "popView"},
          {.key = "Tools", .caption = "&Tools", .opens = "pfrmTools"},
          {.key = "Options", .caption = "&Options", .opens = "pfrmOptions"},
          {.key = "insert", .caption = "&Insert", .opens = "pfrmInsert"},
          {.key = "miHelp", .caption = "&Help", .opens = "mainHelp"}}},
        {"pfrmFile",
         "pfrm File Submenu",
         BandKind::Submenu,
         {{.key = "tNew", .caption = "&New", .opens = "mainNew"},
          {.key = "tOpen", .caption = "&Open", .opens = "tMainOpen"},
          {.key = "tImport", .caption = "&Import Data", .opens = "mainImport"},
          {.key = "Separator", .kind = Sep},
          {.key = "saveas", .caption = "&Save As..."},
          {.key = "print", .caption = "&Print"},
          {.key = "merge", .caption = "&Merge"},
          {.key = "tSep1", .kind = Sep},
          {.key = "tSep2", .kind = Sep},
          {.key = "tExit", .caption = "E&xit"}}},
        {"pfrmTools",
         "pfrm Tools Submenu",
         BandKind::Submenu,
         {{.key = "additemtolib", .caption = "Add Item to Library", .hidden = true},
          {.key = "asabove", .caption = "As Abo&ve", .tip = "Makes code as above"},
          {.key = "buildrate", .caption = "&Build Rate"},
          {.key = "costplanenable", .caption = "Enable Cost Plan"},
          {.key = "clearquants", .caption = "Clear &Quants"},
          {.key = "clearquants2", .caption = "Clear dim quants"},
          {.key = "clearrates", .caption = "Clear &Rates"},
          {.key = "ClearCostPlan", .caption = "Clear Cost Plan"},
          {.key = "copy", .caption = "&Copy"},
          {.key = "dimensions", .caption = "&Dimensions"},
          {.key = "filter", .caption = "&Filter"},
          {.key = "layout", .caption = "&Layout"},
          {.key = "multipledims", .caption = "&Multiple Dims", .hidden = true},
          {.key = "sidecast", .caption = "&Sidecast"},
          {.key = "spellcheck", .caption = "SpellChec&k"},
          {.key = "sort", .caption = "Sor&t"},
          {.key = "undo", .caption = "&Undo"},
          {.key = "tUpgrade", .caption = "&Upgrade Bill", .tip = "Upgrade bill to latest revision"},
          {.key = "valuation", .caption = "&Valuation"},
          {.key = "verifycalcs", .caption = "Verify Calculations"}}},
        {"tMainOpen",
         "MainOpen",
         BandKind::Submenu,
         {{.key = "tOpenBill", .caption = "Bill", .tip = "Open a Bill"},
          {.key = "tOpenDescLibrary", .caption = "Description Library", .tip = "Open a description library"},
          {.key = "tOpenTemplate", .caption = "Printer Template", .tip = "Open a printer template"},
          {.key = "tOpenResLibrary", .caption = "Resource Library"}}},
        {"barMain",
         "Files",
         BandKind::Toolbar,
         {{.key = "tOpenBill", .caption = "Bills", .tip = "Bills"},
          {.key = "tOpenDescLibrary", .caption = "Description Libraries", .tip = "Description Libraries"},
          {.key = "tOpenTemplate", .caption = "Printer Templates", .tip = "Printer templates"},
          {.key = "tOpenResLibrary", .caption = "Resource Libraries"}}},
        {"mainImport",
         "mainImport",
         BandKind::Submenu,
         {{.key = "tImport&Bill", .caption = "Version 4 Bills"},
          {.key = "tImportTempl", .caption = "Version 4 &Templates"},
          {.key = "tImportLib", .caption = "Version 4 &Library"},
          {.key = "tImportCITE", .caption = "CITE"},
          {.key = "tImportXML", .caption = "Bluebeam XML"},
          {.key = "tImportExcel", .caption = "Excel Bill"},
          {.key = "tImportXLlibrary", .caption = "Excel Library"}}},
        {"popView",
         "popView",
         BandKind::Submenu,
         {{.key = "tCrogue", .caption = "CESMM Convert Rogue", .hidden = true},
          {.key = "fullscreen", .caption = "&Full Screen", .tip = "Toggle Full Screen View"},
          {.key = "lowergrid", .caption = "&Lower Grid", .opens = "popLowerGrid"}}},
        {"barProject",
         "Project Toolbar",
         BandKind::Toolbar,
         {{.key = "close", .caption = "Close", .tip = "Close bill"},
          {.key = "print", .caption = "Print", .tip = "Print the current bill"},
          {.key = "spellcheck", .caption = "SpellCheck", .tip = "Check spelling"},
          {.key = "copy", .caption = "Copy", .tip = "Copy item or items"},
          {.key = "asabove", .caption = "As Above", .tip = "Makes code same as above"},
          {.key = "find", .caption = "Find", .tip = "Find text in the bill description"},
          {.key = "resort", .caption = "Resort", .tip = "Resort the bill"},
          {.key = "dimensions", .caption = "Dimensions", .tip = "Open dimensions editor"},
          {.key = "tsidecast", .caption = "sidecast", .tip = "sidecast calculation"},
          {.key = "layout", .caption = "Layout", .tip = "Select on screen layout"},
          {.key = "update", .caption = "Update Links", .tip = "Update linked calculations"},
          {.key = "codeinsert", .caption = "Code Insert", .tip = "Automatic Code Insertion"},
          {.key = "valuation", .caption = "Valuation", .tip = "Bill Valuation"},
          {.key = "undo", .caption = "Undo", .tip = "Undo last deletion"},
          {.key = "delete", .caption = "Delete", .tip = "Delete an item or items"},
          {.key = "fullscreen", .caption = "Full Screen", .tip = "Toggle Full Screen"},
          {.key = "filter", .caption = "Filter", .tip = "Apply filter"},
          {.key = "buildrate", .caption = "Build Rate", .tip = "Build resourced rate"},
          {.key = "resanalysis", .caption = "Resource Analysis", .tip = "Resource Analysis"},
          {.key = "tInfo", .caption = "Information", .tip = "Bill information"},
          {.key = "tAsEntered", .caption = "As Entered", .tip = "Sort as entered"},
          {.key = "tidy", .caption = "&Tidy", .tip = "Remove duplicates"},
          {.key = "InsertPageBreak", .caption = "Insert Page Break", .tip = "Insert a page break"},
          {.key = "calculatecostplan",
           .caption = "Calculate Cost Plan",
           .tip = "Calculate Cost Plan",
           .hidden = true},
          {.key = "marked", .caption = "Marked item", .tip = "Marked item"},
          {.key = "mmhw", .caption = "mmhw", .tip = "View MMHW groups", .description = "View MMHW groups"}}},
        {"pfrmInsert",
         "Band17",
         BandKind::Submenu,
         {{.key = "blankpage", .caption = "&Blank Page"},
          {.key = "pagebreak", .caption = "&Page Break"},
          {.key = "MMHW", .caption = "MMHW variable", .tip = "insert MMHW variable"},
          {.key = "InsertItem",
           .caption = "Insert Item",
           .description = "Insert Item in bill",
           .hidden = true}}},
        {"pfrmOptions",
         "&Options",
         BandKind::Submenu,
         {{.key = "sort", .caption = "&Sort"},
          {.key = "Tool121", .kind = Sep},
          {.key = "element", .caption = "&Element"},
          {.key = "group", .caption = "&Group"},
          {.key = "location", .caption = "&Location"},
          {.key = "trade", .caption = "&Trade", .tip = "View available trade codes"},
          {.key = "bill", .caption = "&Bill", .tip = "View available bills "},
          {.key = "tType", .caption = "T&ype"},
          {.key = "supplier", .caption = "&Suppliers"},
          {.key = "plots", .caption = "Plots"}}},
        {"popLowerGrid",
         "Band19",
         BandKind::Submenu,
         {{.key = "lgLibrary", .caption = "&Library"}, {.key = "lgBill", .caption = "&Bill"}}},
    };
    return design;
}

} // namespace

// Meant to run once for a bar: it does not look for bands already there, so a second call would
// add the whole table again.
void BuildMainBands(bars::ActiveBar& bar) {
    for (const BandDesign& b : Design()) {
        bars::Band* band = bar.AddBand(b.key, b.caption, b.kind);
        for (const ToolDesign& t : b.tools) {
            // Each tool draws the next id, separators and hidden tools included. Counting from 1,
            // mnuMain takes 1 to 3, mainFile 4 to 9 and pfrmEdit 10 to 17; in mainTools the hidden
            // tOpenSteelLibrary then gets 22 and the separator after it 23. A tool inserted in the
            // middle of the table therefore moves every later id up by one.
            bars::Tool* tool = band->AddTool(bar.NextToolID(), t.key, t.kind);
            tool->SetCaption(t.caption);
            tool->SetTipText(t.tip);
            tool->SetDescription(t.description);
            // Runs for every tool; one without a shortcut gets an empty key sequence, which no key
            // press matches.
            tool->SetShortcut(QKeySequence(QString::fromLatin1(t.shortcut)));
            tool->SetVisible(!t.hidden);
            // The picture depends on the key alone, not on the band, so tOpenBill looks the same
            // in mainTools, tMainOpen and barMain. Separators and labels are asked for as well, so
            // ShellIcon has to accept every key in the table.
            tool->SetIcon(ShellIcon(t.key));
            // Linked by name because the submenu may not exist yet: miFile in mnuMain names
            // mainFile, which is only added in the next round of the outer loop.
            if (*t.opens) tool->SetSubBand(t.opens);
        }
    }
    // The few file tools read best with their words; the many bill tools as pictures with tips.
    bar.FindBand("barMain")->ToolBar()->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Both toolbars are found by their table keys and used without a null check, so renaming
    // barMain or barProject in the table means changing it here too.
    bar.FindBand("barProject")->ToolBar()->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Done once at the end, since captions, icons, visibility and button styles all affect the
    // space the tools need.
    bar.RecalcLayout();
}
