#include <QApplication>
#include <gtest/gtest.h>

// The main of the tests that show windows.
int main(int argc, char** argv) {
    // Test binaries also run without a display (CI, test discovery).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
