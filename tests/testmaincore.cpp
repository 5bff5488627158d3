#include <QCoreApplication>
#include <gtest/gtest.h>

// The main of the tests without widgets: the data file, the log and the settings need only the
// application's name and folder.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
