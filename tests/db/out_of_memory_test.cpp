// The words of a shortage of memory, which a command says once: words that could not be shown for want of
// memory are not taken as said.
#include "db/OutOfMemory.h"
#include "platform/ui/ScriptedAnswers.h"

#include <gtest/gtest.h>
#include <new>

namespace {

// A box that cannot be shown the first `failing` times for want of memory.
class ShortBoxes : public ui::ScriptedAnswers {
public:
    explicit ShortBoxes(int failing) : failing_(failing) {}
    int MsgBox(const QString& prompt, int buttons, const QString& title) override {
        if (failing_-- > 0) throw std::bad_alloc();
        return ScriptedAnswers::MsgBox(prompt, buttons, title);
    }

private:
    int failing_;
};

const QString kWords = "Dunvary ran out of memory while opening the bill; the file is as it was.";

} // namespace

TEST(OutOfMemoryWords, WordsThatCouldNotBeShownAreSaidAtTheCommandsEdge) {
    ShortBoxes boxes(1);
    boxes.Expect(kWords, ui::vbOK);
    MemoryCommand command("opening the bill");
    EXPECT_THROW(SayOutOfMemory(), std::bad_alloc);
    EXPECT_FALSE(command.Said());
    EXPECT_TRUE(SayOutOfMemory());
    EXPECT_TRUE(command.Said());
    EXPECT_EQ(boxes.Remaining(), 0);
    EXPECT_EQ(boxes.Unexpected(), 0);
}
