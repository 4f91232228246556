#pragma once
// Running out of memory inside a command a user started (an open, a report, an import, an analysis): the
// command ends in one set of words, the files it had open are left as they were, and the program goes on.
// Each command names what it does at its edge (MemoryCommand, GuardMemory); a shortage found deeper, a
// std::bad_alloc or the engine's "out of memory" reaching an error box, is said with the innermost name.

#include <QString>
#include <new>
#include <utility>

// Names the command running while it lives ("opening the bill"); commands nest, the innermost names.
class MemoryCommand {
public:
    explicit MemoryCommand(QString doing);
    ~MemoryCommand();
    MemoryCommand(const MemoryCommand&) = delete;
    MemoryCommand& operator=(const MemoryCommand&) = delete;
    // Whether the shortage was said while it ran (by it, or by a command nested in it that has ended).
    bool Said() const { return said_; }

private:
    QString doing_;
    bool said_ = false;
    MemoryCommand* outer_;
    friend bool SayOutOfMemory(const QString&);
    friend QString RunningCommand();
};

// What the innermost command running does; "carrying out that command" when none is named.
QString RunningCommand();

// Whether the innermost command running has said the shortage already (its steps then need say no more).
bool ShortageSaid();

// "Dunvary ran out of memory while DOING; the file is as it was. Close other programs or windows and try
// again."
QString OutOfMemoryText(const QString& doing);

// "Dunvary has not enough memory to start. Close other programs or windows and try again."
QString NoMemoryToStartText();

// Whether a failure is a shortage of memory: the engine's number for it, or its "out of memory" words.
bool IsOutOfMemory(int number, const QString& description);

// Says OutOfMemoryText(RunningCommand()) in a box (or `said` when it is such words already, naming what ran),
// once for each command however often its steps find the shortage. False when it was said already.
bool SayOutOfMemory(const QString& said = {});

// Runs `command` named `doing`; a std::bad_alloc from it ends it, said, and gives `onShortage`.
template <class R, class F> R GuardMemory(const QString& doing, R onShortage, F&& command) {
    MemoryCommand named(doing);
    try {
        return std::forward<F>(command)();
    } catch (const std::bad_alloc&) {
        SayOutOfMemory();
        return onShortage;
    }
}

// The same for a command that gives nothing back.
template <class F> void GuardMemory(const QString& doing, F&& command) {
    GuardMemory(doing, 0, [&] {
        std::forward<F>(command)();
        return 0;
    });
}
