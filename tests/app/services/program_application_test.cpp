// The program's application object: a shortage of memory that no command caught, thrown from a slot or from a
// window's own event handler, is said in the program's words, and the event loop goes on.
#include "TestSupport.h"
#include "app/ProgramApplication.h"
#include "db/OutOfMemory.h"
#include "platform/ui/ScriptedAnswers.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <optional>

namespace {

// These tests run in the program's own application object, as the program does.
QApplication* MakeProgramApplication(int& argc, char** argv) {
    return new ProgramApplication(argc, argv);
}
const bool kInProgramApplication = testsupport::UseApplication(MakeProgramApplication);

// A window whose handler of one kind of event runs out of memory.
class ShortWindow : public QWidget {
protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::bad_alloc();
        return QWidget::event(e);
    }
};

// Runs an event loop into the shortage `start` makes; whether the loop, once the box was answered, still
// runs what comes next.
bool RunsOnAfterTheShortage(const ui::ScriptedAnswers& answers, const std::function<void()>& start) {
    QEventLoop loop;
    bool after = false;
    QTimer said;
    said.setInterval(1);
    QObject::connect(&said, &QTimer::timeout, [&] {
        if (answers.Log().isEmpty()) return;
        said.stop();
        QTimer::singleShot(0, [&] {
            after = true;
            loop.quit();
        });
    });
    said.start();
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    start();
    loop.exec();
    return after;
}

struct Shortage {
    const char* where;
    std::function<void()> start; // makes the event loop run into the shortage
    QString doing;               // what the words say was running
};

TEST(ProgramApplication, AShortageNoCommandCaughtIsSaidAndTheEventLoopGoesOn) {
    ASSERT_TRUE(kInProgramApplication);
    ASSERT_NE(dynamic_cast<ProgramApplication*>(QCoreApplication::instance()), nullptr);
    ShortWindow window;
    std::optional<MemoryCommand> command;
    const Shortage cases[] = {
        {"a slot", [] { QTimer::singleShot(0, [] { throw std::bad_alloc(); }); },
         "carrying out that command"},
        {"a window's event handler", [&] { QCoreApplication::postEvent(&window, new QEvent(QEvent::User)); },
         "carrying out that command"},
        // A command that waits in an event loop of its own (a dialog) is named in the words.
        {"a command's own event loop",
         [&] {
             command.emplace(QStringLiteral("printing the bill"));
             QTimer::singleShot(0, [] { throw std::bad_alloc(); });
         },
         "printing the bill"},
    };
    for (const Shortage& c : cases) {
        SCOPED_TRACE(c.where);
        ui::ScriptedAnswers answers;
        answers.Expect(OutOfMemoryText(c.doing), ui::vbOK);
        EXPECT_TRUE(RunsOnAfterTheShortage(answers, c.start)) << "the event loop stopped";
        command.reset();
        EXPECT_EQ(answers.Remaining(), 0);
        EXPECT_EQ(answers.Unexpected(), 0);
    }
}

} // namespace
