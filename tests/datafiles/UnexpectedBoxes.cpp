// The data files show their errors and questions in the library's message
// box. A test that does not answer one itself gets a failure naming the
// box, and the box is closed (Escape's answer), instead of a run that
// waits for a person.
#include "WindowDriver.h"
#include "ui/Application.h"

#include <gtest/gtest.h>

namespace {

class UnexpectedBoxes : public ::testing::Environment {
public:
    void SetUp() override
    {
        Application->OnModalShown = [](TForm& form) {
            ADD_FAILURE() << "a box no test answers: \"" << WindowCaption(form.Handle()).c_str() << "\"";
            form.ModalResult = mrCancel;
        };
    }
    void TearDown() override { Application->OnModalShown = nullptr; }
};

[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new UnexpectedBoxes);

} // namespace
