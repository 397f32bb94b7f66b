// A module for the loader's tests.
extern "C" int talvoren_test_module_answer() {
    return 42;
}
