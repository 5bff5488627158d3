// The fixture under every picture: Base's data, set up only when QV_SCREENSHOT_DIR names a folder
// (made when missing). Without one the pictures report themselves skipped, and Base is neither
// set up nor torn down.
#pragma once

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

namespace screenshots {

template <class Base>
class Shots : public Base {
protected:
    void SetUp() override {
        m_folder = qEnvironmentVariable("QV_SCREENSHOT_DIR");
        if (m_folder.isEmpty()) GTEST_SKIP() << "QV_SCREENSHOT_DIR is not set";
        QDir().mkpath(m_folder);
        Base::SetUp();
    }
    void TearDown() override {
        if (!m_folder.isEmpty()) Base::TearDown();
    }
    // A folder is named and Base was set up without a fatal failure: the rest of a set-up may go on.
    bool ready() const { return !m_folder.isEmpty() && !::testing::Test::HasFatalFailure(); }

    QString m_folder;
};

} // namespace screenshots
