// The engine's tests run scripts that set variables (LET, CALC): the variable actions are
// registered once for the whole test program, as the shell registers every family at start.
#include <gtest/gtest.h>

#include "variable_actions.h"

namespace {

class VariableActions : public ::testing::Environment {
public:
    void SetUp() override { RegisterVariableActions(); }
};

::testing::Environment* const kVariableActions = ::testing::AddGlobalTestEnvironment(new VariableActions);

}  // namespace
