// Entry of every test program: GoogleTest under wine64, with the window
// layer initialised and callback exceptions turned into test failures.
#include "ui/Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    Application->Initialize();
    Application->OnException = [](const std::exception* e) {
        ADD_FAILURE() << "exception in a window callback: " << (e ? e->what() : "(unknown)");
    };
    return RUN_ALL_TESTS();
}
