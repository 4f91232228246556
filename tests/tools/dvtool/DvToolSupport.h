#pragma once
// What the commands share: questions answered without anybody there, the configuration database beside
// dvtool, and errors printed.

#include "calc/Lib1.h"
#include "platform/jet/Jet.h"
#include "platform/ui/Ui.h"

#include <QString>
#include <QTextStream>

namespace dvtool {

// Message boxes and input boxes are written to the error stream and counted; every question gets the answer
// that changes nothing (No, Cancel), since nobody is there to ask.
class EchoPrompter : public ui::Prompter {
public:
    explicit EchoPrompter(QTextStream& err);
    ~EchoPrompter() override;
    EchoPrompter(const EchoPrompter&) = delete;
    EchoPrompter& operator=(const EchoPrompter&) = delete;

    int MsgBox(const QString& prompt, int buttons, const QString&) override;
    std::optional<QString> InputBox(const QString& prompt, const QString&, const QString&) override;
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return std::nullopt; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override {
        return std::nullopt;
    }
    int Shown() const { return shown_; }

private:
    QTextStream& err_;
    ui::Prompter* previous_;
    int shown_ = 0;
};

// Every question is printed to `out` as "asked TEXT" with the answer it gets: `yes` for Yes/No questions, OK
// otherwise.
class AnsweringPrompter : public ui::Prompter {
public:
    AnsweringPrompter(QTextStream& out, bool yes);
    ~AnsweringPrompter() override;
    AnsweringPrompter(const AnsweringPrompter&) = delete;
    AnsweringPrompter& operator=(const AnsweringPrompter&) = delete;

    int MsgBox(const QString& prompt, int buttons, const QString&) override;
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }

private:
    QTextStream& out_;
    bool yes_;
    ui::Prompter* previous_;
};

// Messages and questions alike printed to `out` as `prefix` and the text; questions answered Yes (`yes`) or
// No.
class MessagePrompter : public ui::Prompter {
public:
    MessagePrompter(QTextStream& out, const QString& prefix, bool yes);
    ~MessagePrompter() override;
    MessagePrompter(const MessagePrompter&) = delete;
    MessagePrompter& operator=(const MessagePrompter&) = delete;

    int MsgBox(const QString& prompt, int buttons, const QString&) override;
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }

private:
    QTextStream& out_;
    QString prefix_;
    bool yes_;
    ui::Prompter* previous_;
};

// Messages printed to `out` as "message TEXT", questions as "asked TEXT -> No" and answered No.
class PrintingPrompter : public ui::Prompter {
public:
    explicit PrintingPrompter(QTextStream& out);
    ~PrintingPrompter() override;
    PrintingPrompter(const PrintingPrompter&) = delete;
    PrintingPrompter& operator=(const PrintingPrompter&) = delete;

    int MsgBox(const QString& prompt, int buttons, const QString&) override;
    std::optional<QString> InputBox(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> FileDialog(const ui::FileRequest&) override { return {}; }
    std::optional<ui::FontChoice> FontDialog(const ui::FontChoice&, const QString&) override { return {}; }

private:
    QTextStream& out_;
    ui::Prompter* previous_;
};

// The configuration database `given`, or when none is given a copy of the seed the build puts beside dvtool,
// made once a run in a folder of its own (the seed itself is never written).
QString ConfigPath(const QString& given = QString());

// The units (decimal places of quantities) from the seed configuration (ConfigPath()), when it is there.
void OpenUnits();

// Opens the configuration database (ConfigPath(given)) as ConfigConnection and points ConfigFolder and
// ConfigDbName at it; when it cannot be opened, says so on `err` and returns false.
bool OpenConfig(const QString& given, QTextStream& err);

// Says on `err` that `path` was not opened: "cannot open PATH: REASON" (LastErrorText), or the program's
// words when the reason is a shortage of memory.
void SayNotOpened(const QString& path, QTextStream& err);

// The document file `path` opened, or null with SayNotOpened's words on `err`.
jet::ConnectionPtr OpenDocument(const QString& path, QTextStream& err);

// Writes a calculation routine's error ("NUMBER DESCRIPTION") to `err`; returns 1, the command's failure.
int PrintError(const CalcError& error, QTextStream& err);

// The filter box that a field word names: code, element, location, group, trade, bill, supplier, type or
// level, in any letter case, as their FilterBox; kFilterBoxes for any other word.
int FilterBoxNamed(const QString& field);

} // namespace dvtool
