// The tip-window option: read as the splash window reads it, written only when it changes.
#include "admin/core/tipoption.h"
#include "app/core/toolslib.h"
#include "tests/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One row of the table: the AutoStart text stored under [Tips] (or no key at all), what load must
// answer, the choice then saved, whether save must report a write, and the text the key holds
// afterwards.
struct OptionCase {
    const char* stored; // nullptr: the key is missing
    bool shownOn;
    bool chosen;
    bool written;
    const char* after;
};

// Only "True" in any case, with blanks around it ignored, reads as on. Save leaves the file alone
// only when the key already holds exactly "True" or "False" for the choice, so "1" saved as off is
// still rewritten to "False".
const OptionCase kOptionCases[] = {
    {"TRUE", true, true, true, "True"},     {"True", true, true, false, "True"},
    {nullptr, false, false, true, "False"}, {"False", false, false, false, "False"},
    {"yes", false, true, true, "True"},     {"1", false, false, true, "False"},
    {"", false, true, true, "True"},        {" true ", true, false, true, "False"},
};

} // namespace

TEST(TipOption, ShowsAndWritesOnlyOnChange) {
    loadToolsForTests();
    for (const OptionCase& c : kOptionCases) {
        SCOPED_TRACE(c.stored ? c.stored : "<missing>");
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Quorvel.ini"));
        {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // An unrelated section comes first, so the whole-file byte comparison below also
            // covers lines that save must not touch.
            f.write("[Settings]\nRecentImagePath=\n");
            if (c.stored) f.write(QByteArray("[Tips]\nAutoStart=") + c.stored + "\n");
        }
        EXPECT_EQ(TipOption::load(ini), c.shownOn);
        QFile before(ini);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        // The snapshot is taken after load, so an unchanged file afterwards shows that save did
        // not touch it.
        const QByteArray bytes = before.readAll();
        before.close();

        EXPECT_EQ(TipOption::save(ini, c.chosen), c.written);
        EXPECT_EQ(iniGet(ini, QStringLiteral("Tips"), QStringLiteral("AutoStart")), QString::fromUtf8(c.after));
        if (!c.written) {
            QFile after(ini);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), bytes) << "an unchanged option leaves the file untouched";
        }
    }
}
