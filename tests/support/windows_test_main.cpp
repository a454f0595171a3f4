// The main of the Windows test programs, with a printer of its own in place
// of gtest's. gtest's printer hands every skip and failure to
// OutputDebugString as well, which raises a Windows exception, and 32-bit
// Wine under qemu's emulation cannot deliver one: the program ends there.
// This printer writes the same lines to the standard output alone. With
// --gtest_brief=1 it prints only failures and the summary.

#include <cstdio>

#include <gtest/gtest.h>

namespace {

class PlainPrinter : public testing::EmptyTestEventListener {
public:
    explicit PlainPrinter(bool brief) : brief_(brief) {}

private:
    void OnTestProgramStart(const testing::UnitTest& unit) override {
        std::printf("[==========] Running %d tests from %d test suites.\n", unit.test_to_run_count(),
                    unit.test_suite_to_run_count());
        std::fflush(stdout);
    }

    // Named as it starts, so that a program that dies names the test it
    // died in.
    void OnTestStart(const testing::TestInfo& test) override {
        if (brief_) return;
        std::printf("[ RUN      ] %s.%s\n", test.test_suite_name(), test.name());
        std::fflush(stdout);
    }

    void OnTestPartResult(const testing::TestPartResult& result) override {
        if (result.passed() || (brief_ && result.skipped())) return;
        const char* file = result.file_name() != nullptr ? result.file_name() : "unknown file";
        std::printf("%s:%d: %s\n%s\n", file, result.line_number(), result.skipped() ? "Skipped" : "Failure",
                    result.message());
        std::fflush(stdout);
    }

    void OnTestEnd(const testing::TestInfo& test) override {
        const testing::TestResult& result = *test.result();
        if (brief_ && !result.Failed()) return;
        const char* mark = result.Failed() ? "[  FAILED  ]" : result.Skipped() ? "[  SKIPPED ]" : "[       OK ]";
        std::printf("%s %s.%s (%lld ms)\n", mark, test.test_suite_name(), test.name(),
                    static_cast<long long>(result.elapsed_time()));
        std::fflush(stdout);
    }

    void OnTestProgramEnd(const testing::UnitTest& unit) override {
        std::printf("[==========] %d tests from %d test suites ran. (%lld ms total)\n", unit.test_to_run_count(),
                    unit.test_suite_to_run_count(), static_cast<long long>(unit.elapsed_time()));
        std::printf("[  PASSED  ] %d tests.\n", unit.successful_test_count());
        if (unit.skipped_test_count() > 0) std::printf("[  SKIPPED ] %d tests.\n", unit.skipped_test_count());
        if (unit.failed_test_count() > 0) {
            std::printf("[  FAILED  ] %d tests, listed below:\n", unit.failed_test_count());
            for (int i = 0; i < unit.total_test_suite_count(); ++i) {
                const testing::TestSuite& suite = *unit.GetTestSuite(i);
                for (int j = 0; j < suite.total_test_count(); ++j) {
                    const testing::TestInfo& test = *suite.GetTestInfo(j);
                    if (test.result()->Failed()) std::printf("[  FAILED  ] %s.%s\n", suite.name(), test.name());
                }
            }
        }
        std::fflush(stdout);
    }

    const bool brief_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new PlainPrinter(GTEST_FLAG_GET(brief)));
    return RUN_ALL_TESTS();
}
