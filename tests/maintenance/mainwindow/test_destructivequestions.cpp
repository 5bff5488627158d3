// The questions before data is destroyed or replaced, answered as a user pressing Enter answers
// them: the program's own message boxes, real key presses, the real windows.
#include "app/core/clsappinfo.h"
#include "app/core/globals.h"
#include "app/core/messageservice.h"
#include "app/db/datafilekeys.h"
#include "app/db/modcommondb.h"
#include "app/ui/commonkeys.h"
#include "app/ui/widgetmessages.h"
#include "maintenance/core/databackup.h"
#include "maintenance/frmadmin.h"
#include "maintenance/frmdatarestore.h"
#include "tests/admin/admintestdata.h"
#include "tests/enteranswers.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using modCommonDB::gConn;

namespace {

class AdminCommands : public ::testing::Test {
protected:
    void SetUp() override {
        setUpLoggedIn(dir.path());
        // Enter presses the button with the focus, as in the program.
        commonKeys::install();
    }
    void TearDown() override {
        modCommonDB::ConnectionClose(gConn());
        gMainWindowLoaded = false;
    }

    // Shows the window and waits until it has the keys.
    static void showActive(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // A key pressed where the window has the focus, once the window has the keys again (after a
    // box closed, the window manager gives them back; the offscreen platform has none).
    static void press(QWidget& window, Qt::Key key) {
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget* keys = QApplication::focusWidget();
        QTest::keyClick(keys && keys->window() == &window ? keys : &window, key);
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(AdminCommands, DestructiveQuestionsOpenOnNo) {
    // Something for each command to destroy: a contact of the user's, an order, a price of the old
    // set that differs from the one it would be copied onto.
    gConn().execute(QStringLiteral("INSERT INTO tContact (contact_id,contact_class_code,contact_name) "
                                   "SELECT 100001,min(class_code),'甲' FROM tContactClass"));
    gConn().execute(QStringLiteral("INSERT INTO tOrder (order_class_code,contact_id,order_no,order_date,status) "
                                   "VALUES (1010,100001,'DIDA-20260101-0001','2026-01-01','0110')"));
    gConn().execute(QStringLiteral("UPDATE tStampQuotation SET price_market_new_ori=123.45 WHERE quotation_id=3 AND "
                                   "stamp_id=(SELECT min(stamp_id) FROM tStampQuotation WHERE quotation_id=3)"));
    const QString backup = dir.filePath(QStringLiteral("backup.zid"));
    maintenance::backupDataFile(gConn(), gAppInfo().MainDataFile, backup, db::currentFormatPassword());
    gConn().execute(QStringLiteral("UPDATE tStamp SET memo='since the backup' WHERE stamp_id=5001"));
    const auto before = admintest::dumpTables(gConn());

    EnterAnswers answers;
    int closed = 0;
    frmAdmin admin({[&] {
                        ++closed;
                        return true;
                    },
                    {},
                    {}});
    showActive(admin);
    const QList<QPushButton*> destructive{admin.cmdInitData, admin.cmdInitOrder, admin.cmdUpdateQuotation};
    EXPECT_FALSE(destructive.contains(QApplication::focusWidget()));

    // Enter, Enter, Enter to get past the window: nothing is asked and nothing happens.
    for (int i = 0; i < 3; ++i)
        press(admin, Qt::Key_Return);
    EXPECT_TRUE(answers.shown.isEmpty());

    // Each destructive button, reached with Tab from the top and pressed with Enter, asks; Enter
    // at the question answers No.
    const QString questions[] = {QStringLiteral("确认初始化全部数据吗？"), QStringLiteral("确认初始化(删除)单据吗？"),
                                 QStringLiteral("确认将第3套行情的价格复制到第4套行情吗？")};
    for (int i = 0; i < destructive.size(); ++i) {
        SCOPED_TRACE(questions[i].toStdString());
        press(admin, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), destructive[i]);
        answers.shown.clear();
        press(admin, Qt::Key_Return);
        ASSERT_EQ(answers.shown.size(), 1);
        EXPECT_EQ(answers.shown[0].text, questions[i]);
        EXPECT_EQ(answers.shown[0].buttons, Msg::Buttons::YesNoDefaultNo);
        EXPECT_EQ(answers.shown[0].answer, Msg::Answer::No);
    }
    admin.close();
    EXPECT_EQ(closed, 0);

    // The restore's question, after a backup it would restore.
    frmDataRestore restore;
    restore.txtPath->setText(backup);
    showActive(restore);
    restore.cmdOK->setFocus();
    answers.shown.clear();
    press(restore, Qt::Key_Return);
    ASSERT_EQ(answers.shown.size(), 1);
    EXPECT_EQ(answers.shown[0].text, QStringLiteral("确定恢复吗？恢复后将替换掉全部数据。"));
    EXPECT_EQ(answers.shown[0].buttons, Msg::Buttons::YesNoDefaultNo);
    EXPECT_EQ(answers.shown[0].answer, Msg::Answer::No);
    EXPECT_FALSE(restore.restored());
    restore.close();

    EXPECT_EQ(admintest::dumpTables(gConn()), before);
}
