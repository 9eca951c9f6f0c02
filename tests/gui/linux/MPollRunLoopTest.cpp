// The poll-based run loop on real descriptors: timers on timerfds, readable
// pipes, removal from inside a callback and nested runs. Only counts are
// checked, never times.
#include "linux/MPollRunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

// The third firing removes the timer and quits, so Run returns after exactly three. The id is
// declared ahead of the callback and captured by reference, because AddTimer returns it only after
// the callback object has been built.
TEST(PollRunLoop, ATimerFiresUntilItRemovesItselfAndRunEndsOnQuit)
{
    MPollRunLoop loop;
    // With -1 the loop waits until something fires, so an empty loop has to answer at once or this
    // line would hang.
    EXPECT_EQ(loop.RunOnce(-1), 0) << "nothing installed: no wait";
    int fired = 0;
    int id = 0;
    id = loop.AddTimer(1,
                       [&]
                       {
                           if (++fired == 3)
                           {
                               loop.RemoveTimer(id);
                               loop.Quit();
                           }
                       });
    loop.Run();
    EXPECT_EQ(fired, 3);
    EXPECT_EQ(loop.RunOnce(0), 0);
}

TEST(PollRunLoop, AReadableDescriptorRunsItsCallbackUntilRemoved)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    MPollRunLoop loop;
    std::string read;
    loop.AddFd(fds[0],
               [&]
               {
                   // Starting at 0 means that a failed read neither appends a character nor
                   // removes the descriptor.
                   char c = 0;
                   if (::read(fds[0], &c, 1) == 1)
                       read += c;
                   if (c == 'b')
                       loop.RemoveFd(fds[0]);
               });
    EXPECT_EQ(loop.RunOnce(0), 0);
    ASSERT_EQ(::write(fds[1], "abc", 3), 3);
    // One byte is read per call, so the pipe stays readable and both unlimited waits return with
    // one callback. 'b' removes the descriptor while 'c' is still unread; the 0 that follows
    // therefore comes from the removal and not from an empty pipe.
    EXPECT_EQ(loop.RunOnce(-1), 1);
    EXPECT_EQ(loop.RunOnce(-1), 1);
    EXPECT_EQ(loop.RunOnce(0), 0) << "removed after 'b'";
    EXPECT_EQ(read, "ab");
    ::close(fds[0]);
    ::close(fds[1]);
}

// A callback runs a nested loop (as a modal window does): the other
// descriptors keep firing inside it (the outer timer sees that it is
// nested), and each Run ends on its own Quit.
TEST(PollRunLoop, RunsNestInsideACallback)
{
    MPollRunLoop loop;
    std::vector<std::string> log;
    bool nested = false;
    int outerId = 0, innerId = 0, inner = 0;
    outerId = loop.AddTimer(1,
                            [&]
                            {
                                // This check has to come first: innerId is already set while the
                                // nested loop runs, so falling through would remove the outer
                                // timer and quit the nested run early.
                                if (nested)
                                {
                                    log.push_back("outer while nested");
                                    return;
                                }
                                log.push_back("outer");
                                // The id keeps its value after the inner timer is removed and so
                                // records that the nested run has taken place; the next unnested
                                // firing ends the outer run here.
                                if (innerId != 0)
                                {
                                    loop.RemoveTimer(outerId);
                                    loop.Quit();
                                    return;
                                }
                                innerId = loop.AddTimer(1,
                                                        [&]
                                                        {
                                                            log.push_back("inner");
                                                            if (++inner == 2)
                                                            {
                                                                loop.RemoveTimer(innerId);
                                                                loop.Quit();
                                                            }
                                                        });
                                nested = true;
                                loop.Run();
                                nested = false;
                                log.push_back("inner ended");
                            });
    loop.Run();
    // The shortest possible log is outer, inner, inner, inner ended, outer. How many entries the
    // outer timer adds while nested depends on timing, so the middle is left unchecked.
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log.front(), "outer");
    EXPECT_EQ(log.back(), "outer");
    EXPECT_EQ(log[log.size() - 2], "inner ended");
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(loop.RunOnce(0), 0) << "every timer removed";
}
