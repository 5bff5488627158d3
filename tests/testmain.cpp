#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test binaries also run without a display (CI, test discovery).
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The core library is static: its pictures are linked in only when asked for.
    Q_INIT_RESOURCE(resources);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
