// Loading the program's own shared modules.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/module.h"

namespace {

using platform::Module;

TEST(Module, OpenGivesTheModulesFunctions) {
    std::string error;
    auto module = Module::open(TALVOREN_TEST_MODULE, &error);
    ASSERT_NE(module, nullptr) << error;
    auto* answer = module->function<int()>("talvoren_test_module_answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(module->function<int()>("no_such_function"), nullptr);
}

TEST(Module, MissingModuleSaysWhy) {
    std::string error;
    EXPECT_EQ(Module::load("libtalvoren-no-such-module.so", &error), nullptr);
    EXPECT_NE(error.find("libtalvoren-no-such-module.so"), std::string::npos) << error;
    EXPECT_EQ(Module::open("/nonexistent/libx.so", nullptr), nullptr);
}

}  // namespace
