// Start-up without windows, and the update check.

#include "DvTool.h"
#include "core/Inet.h"
#include "core/Startup.h"
#include "core/UpdateCheck.h"
#include "core/mdlGlobal.h"
#include "platform/os/Os.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"

#include <QDir>

namespace {

// Message boxes go to the error stream. A question whether to quit is answered Yes: a step that keeps
// failing would otherwise be asked again for ever.
class QuitPrompter : public ui::Prompter {
public:
    // Installs itself as the current prompter and keeps the one it displaced, which the destructor
    // puts back. Objects of this kind must therefore be destroyed in the reverse order of their
    // creation.
    explicit QuitPrompter(QTextStream& err) : err_(err), previous_(ui::SetPrompter(this)) {}
    ~QuitPrompter() override { ui::SetPrompter(previous_); }

    int MsgBox(const QString& prompt, int buttons, const QString&) override {
        err_ << prompt << "\n";
        // Flushed at once, so the message is out even if the step that raised it never returns.
        err_.flush();
        // The low four bits name the button set; icon flags lie above them and are masked off.
        // With the usual Visual Basic values, Yes/No (4) plus the question icon (32) is 36, and 36
        // & 0xF is 4, so the answer is Yes.
        return (buttons & 0xF) == ui::vbYesNo ? ui::vbYes : ui::vbOK;
    }
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }

private:
    QTextStream& err_;
    ui::Prompter* previous_;
};

} // namespace

DV_COMMAND(
    startup, "startup PROGRAMFOLDER [SETTINGSFOLDER]",
    "runs the start-up without windows (support files from PROGRAMFOLDER, settings kept in SETTINGSFOLDER) "
    "and prints the folders and the configuration database's tables") {
    if (args.isEmpty()) {
        err << "startup: a program folder is needed\n";
        return 2;
    }
    // Must be in place before RunMain, whose messages would otherwise go to the previous prompter.
    QuitPrompter prompter(err);
    SetProgramFolder(QDir(args[0]).absolutePath());
    if (args.size() > 1) settings::SetStoreFolder(args[1]);
    RunMain(StartupOptions{{}, 0});
    out << "DataFolder " << DataFolder << "\nConfigFolder " << ConfigFolder << "\nConfigDbName "
        << ConfigDbName << "\nVersionNumber " << VersionNumber << "\n";
    for (const QString& table : jet::Catalog(ConfigConnection).Tables())
        out << "table " << table << "\n";
    return 0;
}

DV_COMMAND(update_check, "update-check ADDRESS CONFIGFOLDER [VERSIONNUMBER]",
           "fetches the version page at ADDRESS into CONFIGFOLDER and prints -1 when a newer version was "
           "announced, else 0 (the remembered version is the per-user setting Defaults/updatever)") {
    if (args.size() < 2) {
        err << "update-check: an address and a folder are needed\n";
        return 2;
    }
    QuitPrompter prompter(err);
    // The address is a per-user setting; the user's own is put back afterwards.
    const QString saved = GetSetting("Defaults", "updateurl", QStringLiteral("\x01"));
    // CheckForUpdate is handed no address, so the one under test has to be stored before the call.
    SaveSetting("Defaults", "updateurl", args[0]);
    // absolutePath gives no trailing slash for an ordinary folder, so one is added here.
    ConfigFolder = QDir(args[1]).absolutePath() + "/";
    // Text that is not a number becomes version 0.
    VersionNumber = args.size() > 2 ? args[2].toInt() : os::VersionNumber();
    Inet inet;
    out << CheckForUpdate(inet) << "\n";
    // The control character was the default passed to GetSetting. Getting it back means there was
    // no setting, so the key is removed rather than left holding the marker.
    if (saved == QStringLiteral("\x01"))
        DeleteSetting("Defaults", "updateurl");
    else
        SaveSetting("Defaults", "updateurl", saved);
    return 0;
}
